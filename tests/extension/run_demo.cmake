# The extension demo as a user runs it: vncc builds the applet, vnrun runs it
# headless with the sample library beside the applet, and what the program
# writes to the console must equal the expected output.
#   cmake -DVNCC=... -DVNRUN=... -DLIBRARY=... -DSOURCE=... -DEXPECTED=... -DWORK=... -P run_demo.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root" "${WORK}/apps")
file(COPY "${LIBRARY}" DESTINATION "${WORK}/apps")

execute_process(COMMAND "${VNCC}" -o "${WORK}/apps/extension_demo.app" "${SOURCE}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vncc failed (${status}): ${errors}")
endif()

execute_process(COMMAND "${VNRUN}" --headless --root "${WORK}/root" "${WORK}/apps/extension_demo.app"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 20)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "vnrun exited with ${status}\n--- output\n${output}--- expected\n${expected}--- errors\n${errors}")
endif()
file(REMOVE_RECURSE "${WORK}")
