# Runs quarn_cil once and checks its exit status, standard output and standard error.
# -DRUNNER=<binary> -DARGS=<;-list> -DEXPECT_RC=<status> [-DEXPECT_OUT=<regex>] [-DEXPECT_ERR=<regex>]
execute_process(COMMAND ${RUNNER} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err TIMEOUT 60)
message("status ${rc}\n--- stdout\n${out}--- stderr\n${err}")
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}")
endif()
if(DEFINED EXPECT_OUT AND NOT out MATCHES "${EXPECT_OUT}")
  message(FATAL_ERROR "standard output does not match: ${EXPECT_OUT}")
endif()
if(DEFINED EXPECT_ERR AND NOT err MATCHES "${EXPECT_ERR}")
  message(FATAL_ERROR "standard error does not match: ${EXPECT_ERR}")
endif()
