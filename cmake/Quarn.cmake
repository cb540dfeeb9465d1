# Shared helpers: libraries and layers (Library.cmake), one test binary per library, fuzz
# targets, C# assemblies (CSharp.cmake).
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/Library.cmake)

if(QUARN_SANITIZE)
  add_compile_options(-fsanitize=${QUARN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUARN_SANITIZE})
  # Asio uses std::atomic_thread_fence, which g++ flags under ThreadSanitizer.
  if(QUARN_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
endif()

if(QUARN_FUZZ)
  # The code under the fuzz targets is instrumented too: coverage for libFuzzer to steer by and
  # the sanitizers, stopping at the first report, to catch what it reaches. (clang 14 fails on
  # coroutines with coverage and the function-type check together.)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# quarn_test(<target> DEPS <libs>... [LABELS <labels>...])
# One GoogleTest binary from every .cpp of the calling tests folder.
function(quarn_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} quarn_warnings GTest::gtest GTest::gmock GTest::gtest_main)
  set(props TIMEOUT 120)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# quarn_fuzzer(<target> SOURCE <file> DEPS <libs>... [CORPUS <dirs>...])
# With QUARN_FUZZ (clang) a libFuzzer binary; otherwise the same entry point linked to a small
# driver that replays the seed corpus, registered as a test so every build keeps it working.
function(quarn_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS;CORPUS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} quarn_warnings)
  if(QUARN_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME ${name}.replay COMMAND ${name} ${ARG_CORPUS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUARN_FUZZERS "${name}")
  set_property(TARGET ${name} PROPERTY QUARN_CORPUS "${ARG_CORPUS}")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/CSharp.cmake)
