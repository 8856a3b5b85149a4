# Starts marlowen.exe under Wine, which has no WebView2 runtime: the program must get as far as
# building its views and stop there with its fatal text, not crash or hang.
execute_process(
  COMMAND "${RUNNER}" "${PROGRAM}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 120)
set(expected "error while building Marlowen: the Microsoft Edge WebView2 Runtime is not installed")
string(FIND "${err}" "${expected}" at)
if(status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "marlowen.exe ended with ${status}; its errors:\n${err}\nits output:\n${out}")
endif()
message(STATUS "marlowen.exe stopped as expected (${status})")
