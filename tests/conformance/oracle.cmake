# Runs a compiled program on Mono and keeps its standard output as the expected output.
# -DMONO=<mono> -DPROGRAM=<file.exe> -DOUTPUT=<file.expected>
# The C locale keeps number text culture-independent; UTF-8 keeps text beyond ASCII.
set(ENV{LC_ALL} C.UTF-8)
set(ENV{LANG} C.UTF-8)
execute_process(COMMAND ${MONO} ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "mono ${PROGRAM} failed (status ${rc}):\n${out}\n${err}")
endif()
if(out STREQUAL "")
  message(FATAL_ERROR "mono ${PROGRAM} printed nothing")
endif()
file(WRITE ${OUTPUT} "${out}")
