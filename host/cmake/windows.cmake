# The Windows program, cross-built with MinGW-w64. Included by CMakeLists.txt once the portable
# libraries exist; the tests it registers run under Wine (the toolchain's emulator).

# UTF-8 <-> UTF-16, handles, disk access, the clipboard and the process's user: what every Windows
# piece needs.
add_library(marlowen_win32_base STATIC
  src/platform/windows/win32/win32_clipboard.cpp
  src/platform/windows/win32/win32_files.cpp
  src/platform/windows/win32/win32_text.cpp
  src/platform/windows/win32/win32_user.cpp
)
target_link_libraries(marlowen_win32_base PUBLIC marlowen_app advapi32)
target_compile_options(marlowen_win32_base PRIVATE ${MARLOWEN_WARNINGS})

option(MARLOWEN_TESTS "build the unit tests" ON)
if(MARLOWEN_TESTS)
  enable_testing()
  # GoogleTest from the sources Debian installs, built with the cross compiler.
  set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # It defines GTest::gtest and GTest::gtest_main itself.
  add_subdirectory("${GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

  add_library(marlowen_test_support STATIC tests/support/account_fakes.cpp tests/support/fakes.cpp
    tests/support/system_files.cpp tests/support/temp_dir.cpp)
  target_include_directories(marlowen_test_support PUBLIC tests
                             "${CMAKE_CURRENT_BINARY_DIR}/generated")
  target_link_libraries(marlowen_test_support PUBLIC marlowen_win32_base GTest::gtest)
  target_compile_options(marlowen_test_support PRIVATE ${MARLOWEN_WARNINGS})

  # Adds a test executable that runs under Wine as one test: one Wine start per suite, not per
  # case.
  function(marlowen_windows_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE marlowen_test_support GTest::gtest_main)
    target_compile_options(${name} PRIVATE ${MARLOWEN_WARNINGS})
    add_test(NAME ${name} COMMAND ${name})
  endfunction()

  # Every rule of the core again, on Windows' own files, paths and threads.
  marlowen_windows_test(marlowen_core_tests
    tests/account_store_test.cpp
    tests/account_test.cpp
    tests/card_commands_test.cpp
    tests/command_line_test.cpp
    tests/commands_test.cpp
    tests/http_rules_test.cpp
    tests/json_test.cpp
    tests/log_file_test.cpp
    tests/placement_test.cpp
    tests/popup_test.cpp
    tests/quiet_period_test.cpp
    tests/settings_store_test.cpp
    tests/shell_base_test.cpp
    tests/sign_in_protocol_test.cpp
    tests/tray_menu_test.cpp
    tests/system_files_test.cpp
  )
  marlowen_windows_test(marlowen_thread_tests
    tests/async_commands_test.cpp
    tests/concurrency_test.cpp
    tests/sign_in_test.cpp
    tests/sync_scheduler_test.cpp
    tests/synchronise_test.cpp
  )
  marlowen_windows_test(marlowen_watcher_tests
    tests/watcher/capture_worker_test.cpp
    tests/watcher/capture_thread_test.cpp
    tests/watcher/gesture_detector_test.cpp
    tests/watcher/watcher_rules_test.cpp
  )
  target_link_libraries(marlowen_watcher_tests PRIVATE marlowen_watcher)
endif()

# One fragment per piece of the Windows program.
foreach(piece desktop services watcher account)
  if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/windows-${piece}.cmake")
    include("${CMAKE_CURRENT_LIST_DIR}/windows-${piece}.cmake")
  endif()
endforeach()

# The program around all of them.
target_link_libraries(marlowen PRIVATE marlowen_win32_services marlowen_win32_watcher
                      marlowen_account_win32)
