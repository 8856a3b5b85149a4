# The account work on Windows: HTTPS through WinHTTP, random bytes and SHA-256 from BCrypt, the
# sign-in listener on Winsock. Every library it needs comes with Windows.
add_library(marlowen_account_win32 STATIC
  src/platform/windows/win32/win32_account_work.cpp
  src/platform/windows/win32/win32_crypto.cpp
  src/platform/windows/win32/win32_error.cpp
  src/platform/windows/win32/win32_http.cpp
  src/platform/windows/win32/win32_loopback.cpp
)
target_link_libraries(marlowen_account_win32 PUBLIC marlowen_win32_base winhttp bcrypt ws2_32
                      advapi32)
target_compile_options(marlowen_account_win32 PRIVATE ${MARLOWEN_WARNINGS})
if(MARLOWEN_ACCOUNT_CA_FILE)
  # WinHTTP trusts the system's certificate store only, and its checks are never relaxed.
  message(WARNING "MARLOWEN_ACCOUNT_CA_FILE is not used by the Windows program: a stand-in "
                  "service's certificate must be trusted by the system to be reached")
endif()

if(MARLOWEN_TESTS)
  # BCrypt, the loopback listener answering a client socket, and WinHTTP without a service it
  # trusts: run beside an HTTPS service whose certificate is made for the run (openssl, Node.js).
  add_executable(marlowen_account_win32_tests tests/windows/win32_account_test.cpp)
  target_link_libraries(marlowen_account_win32_tests PRIVATE marlowen_account_win32
                        marlowen_test_support GTest::gtest_main)
  target_compile_options(marlowen_account_win32_tests PRIVATE ${MARLOWEN_WARNINGS})
  add_test(NAME marlowen_account_win32_tests
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/with-untrusted-service"
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:marlowen_account_win32_tests>)
endif()
