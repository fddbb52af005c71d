# examples/automation.vn as a user runs it: vncalc.so is copied into the
# device's \Windows folder of a fresh device root, the applet registers it
# with sys_register_server and uses the calculator; a second run finds it
# registered. What the program writes must equal the expected output.
#   cmake -DVNCC=... -DVNRUN=... -DSERVER=... -DSOURCE=... -DEXPECTED=... -DWORK=... -P run_automation.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root/Windows")
file(COPY "${SERVER}" DESTINATION "${WORK}/root/Windows")

execute_process(COMMAND "${VNCC}" -o "${WORK}/automation.app" "${SOURCE}" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vncc failed (${status}): ${errors}")
endif()

file(READ "${EXPECTED}" expected)
string(REPLACE "Registered the calculator server.\n" "" registered "${expected}")
foreach(run first second)
  execute_process(COMMAND "${VNRUN}" --headless --root "${WORK}/root" "${WORK}/automation.app"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 30)
  if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "${run} run: vnrun exited with ${status}\n--- output\n${output}--- expected\n${expected}--- errors\n${errors}")
  endif()
  set(expected "${registered}")
endforeach()
file(REMOVE_RECURSE "${WORK}")
