# C# assemblies compiled during the build with Debian's mcs (mono-mcs).
#
# quarn_csharp_assembly(<target> OUTPUT <file.dll> SOURCES <.cs>... [REFERENCES <target>...]
#                       [FLAGS <mcs flags>...] [EXECUTABLE])
# Compiles a library assembly (an executable with EXECUTABLE) and its Mono symbol file
# (<file>.mdb). REFERENCES names other
# quarn_csharp_assembly targets whose assemblies this one references. The assembly's path is the
# target's property QUARN_ASSEMBLY.
find_program(QUARN_MCS mcs)
if(NOT QUARN_MCS)
  message(FATAL_ERROR "mcs (Debian package mono-mcs) is needed to compile the C# assemblies; run scripts/setup.sh")
endif()

function(quarn_csharp_assembly target)
  cmake_parse_arguments(ARG "EXECUTABLE" "OUTPUT" "SOURCES;REFERENCES;FLAGS" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_SOURCES)
    message(FATAL_ERROR "quarn_csharp_assembly(${target}) needs OUTPUT and SOURCES")
  endif()
  set(sources "")
  foreach(s IN LISTS ARG_SOURCES)
    get_filename_component(abs ${s} ABSOLUTE)
    list(APPEND sources ${abs})
  endforeach()
  set(refs "")
  set(ref_files "")
  foreach(r IN LISTS ARG_REFERENCES)
    get_property(path TARGET ${r} PROPERTY QUARN_ASSEMBLY)
    list(APPEND refs "-r:${path}")
    list(APPEND ref_files ${path})
  endforeach()
  get_filename_component(out_dir ${ARG_OUTPUT} DIRECTORY)
  set(kind library)
  if(ARG_EXECUTABLE)
    set(kind exe)
  endif()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${QUARN_MCS} -target:${kind} -debug -nowarn:169,414,649 ${ARG_FLAGS} ${refs}
            -out:${ARG_OUTPUT} ${sources}
    DEPENDS ${sources} ${ref_files}
    COMMENT "C# ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
  foreach(r IN LISTS ARG_REFERENCES)
    add_dependencies(${target} ${r})
  endforeach()
  set_property(TARGET ${target} PROPERTY QUARN_ASSEMBLY ${ARG_OUTPUT})
endfunction()

# Mono's runtime (Debian package mono-runtime) runs the same compiled programs as the oracle of
# the conformance tests and as the peer of the interpreter benchmarks; both cope without it.
find_program(QUARN_MONO mono)

# Where tests/fixtures puts its assemblies (known before that folder is configured).
set(QUARN_FIXTURES_DIR ${PROJECT_BINARY_DIR}/tests/fixtures)
set(QUARN_FIXTURE_ASSEMBLIES ${QUARN_FIXTURES_DIR}/assemblies)
