# Configures the layer fixture with the given links; EXPECT "^$" means it must configure,
# anything else is a pattern the failing configure's message must match.
file(REMOVE_RECURSE ${WORK})
string(REPLACE "," ";" high_deps "${HIGH_DEPS}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK} -G ${GENERATOR} -DQUARN_ROOT=${ROOT}
    -DLOW_LAYER=${LOW_LAYER} "-DLOW_DEPS=${LOW_DEPS}" "-DLOW_PRIVATE=${LOW_PRIVATE}"
    "-DHIGH_DEPS=${high_deps}" "-DLOW_INCLUDE=${LOW_INCLUDE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
if(EXPECT STREQUAL "^$")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the sound fixture failed to configure:\n${err}")
  endif()
elseif(rc EQUAL 0)
  message(FATAL_ERROR "the configure passed; expected a failure matching: ${EXPECT}")
elseif(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "the configure failed, but its message does not match '${EXPECT}':\n${err}")
endif()
