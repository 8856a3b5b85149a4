# The tray icon and its menu, the global shortcut, start at login and the single instance on
# Win32.
add_library(marlowen_win32_services STATIC
  src/platform/windows/win32/win32_autostart.cpp
  src/platform/windows/win32/win32_hidden_window.cpp
  src/platform/windows/win32/win32_hotkey.cpp
  src/platform/windows/win32/win32_single_instance.cpp
  src/platform/windows/win32/win32_tray.cpp
)
target_link_libraries(marlowen_win32_services PUBLIC marlowen_app marlowen_win32_base shell32
                      user32 gdi32 advapi32)
target_compile_options(marlowen_win32_services PRIVATE ${MARLOWEN_WARNINGS})

if(MARLOWEN_TESTS)
  # A second launch for the single-instance tests, which start it from beside their own
  # executable.
  add_executable(win32_instance_helper tests/windows/win32_instance_helper.cpp)
  target_link_libraries(win32_instance_helper PRIVATE marlowen_win32_services)
  target_compile_options(win32_instance_helper PRIVATE ${MARLOWEN_WARNINGS})

  # Real calls into the system: the registry, a named mutex and a message between two processes,
  # the notification area and hotkeys (these two on the test run's virtual display); and the
  # tray icon's pixels.
  marlowen_windows_test(marlowen_win32_services_tests
    tests/tray_icon_image_test.cpp
    tests/windows/win32_autostart_test.cpp
    tests/windows/win32_hotkey_test.cpp
    tests/windows/win32_single_instance_test.cpp
    tests/windows/win32_tray_test.cpp
  )
  target_link_libraries(marlowen_win32_services_tests PRIVATE marlowen_win32_services)
  add_dependencies(marlowen_win32_services_tests win32_instance_helper)
  # It types Alt+Shift+E into the desktop and opens the tray's menu in the foreground: nothing
  # else that needs the desktop's input or foreground may run beside it.
  set_tests_properties(marlowen_win32_services_tests PROPERTIES RESOURCE_LOCK wine_desktop)
endif()
