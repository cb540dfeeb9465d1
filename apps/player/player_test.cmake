# Runs a program (the player, the packer) once and checks its exit status and output.
# -DPLAYER=<binary> -DARGS=<;-list> -DEXPECT_RC=<status> -DEXPECT=<regex> [-DCLEAN=<folder>]
# [-DALSO=<a second regex the output must match too>]
# [-DSERVER_COPY=<server folder> -DSERVER_DIR=<copy> -DREMOVE=<file below the copy>]
# [-DWORKDIR=<folder to run in, made first>] [-DMAKE_FILE=<a file to create first>]
if(CLEAN)
  file(REMOVE_RECURSE ${CLEAN})
endif()
if(SERVER_COPY)
  file(MAKE_DIRECTORY ${SERVER_DIR})
  file(COPY ${SERVER_COPY}/ DESTINATION ${SERVER_DIR})
  file(REMOVE ${SERVER_DIR}/${REMOVE})
endif()
if(MAKE_FILE)
  file(WRITE ${MAKE_FILE} "not a folder")
endif()
if(NOT WORKDIR)
  set(WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${PLAYER} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err WORKING_DIRECTORY ${WORKDIR} TIMEOUT 60)
message("${out}${err}")
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "output does not match: ${EXPECT}")
endif()
if(ALSO AND NOT "${out}${err}" MATCHES "${ALSO}")
  message(FATAL_ERROR "output does not match: ${ALSO}")
endif()
