# Runs a compiled program on Mono, compiled and interpreted, and keeps its standard output as the
# expected output. The two must agree: a difference means the program depends on something C#
# leaves open (or a runtime's fault), which no test should be built on.
# -DMONO=<mono> -DPROGRAM=<file.exe> -DOUTPUT=<file.expected>
# The C locale keeps number text culture-independent; UTF-8 keeps text beyond ASCII.
set(ENV{LC_ALL} C.UTF-8)
set(ENV{LANG} C.UTF-8)
file(REMOVE ${OUTPUT})
foreach(mode IN ITEMS "" "--interpreter")
  execute_process(COMMAND ${MONO} ${mode} ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mono ${mode} ${PROGRAM} failed (status ${rc}):\n${out}\n${err}")
  endif()
  if(out STREQUAL "")
    message(FATAL_ERROR "mono ${mode} ${PROGRAM} printed nothing")
  endif()
  if(mode STREQUAL "--interpreter")
    # Mono's interpreter prints a diagnostic of its own on standard output when it transforms
    # its decimal addition; that line is not the program's.
    string(REGEX REPLACE "[A-Za-z.]+: Store local stack type mismatch [0-9]+ [0-9]+\n" "" out
      "${out}")
  endif()
  if(mode STREQUAL "")
    set(compiled "${out}")
  elseif(NOT out STREQUAL compiled)
    file(WRITE ${OUTPUT}.compiled "${compiled}")
    file(WRITE ${OUTPUT}.interpreted "${out}")
    message(FATAL_ERROR "mono gives ${PROGRAM} different output compiled and interpreted; "
      "compare ${OUTPUT}.compiled and ${OUTPUT}.interpreted")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${compiled}")
