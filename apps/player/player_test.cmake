# Runs the player once and checks its exit status and output.
# -DPLAYER=<binary> -DARGS=<;-list> -DEXPECT_RC=<status> -DEXPECT=<regex> [-DCLEAN=<folder>]
# [-DSERVER_COPY=<server folder> -DSERVER_DIR=<copy> -DREMOVE=<file below the copy>]
if(CLEAN)
  file(REMOVE_RECURSE ${CLEAN})
endif()
if(SERVER_COPY)
  file(MAKE_DIRECTORY ${SERVER_DIR})
  file(COPY ${SERVER_COPY}/ DESTINATION ${SERVER_DIR})
  file(REMOVE ${SERVER_DIR}/${REMOVE})
endif()
execute_process(COMMAND ${PLAYER} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err TIMEOUT 60)
message("${out}${err}")
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "output does not match: ${EXPECT}")
endif()
