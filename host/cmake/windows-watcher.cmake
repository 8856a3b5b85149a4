# The selection watcher on Windows: the low-level mouse hook, the UI Automation read, the
# simulated copy on the clipboard and the foreground process. Included by windows.cmake.
add_library(marlowen_win32_watcher STATIC
  src/platform/windows/uia/uia_selection_reader.cpp
  src/platform/windows/win32/win32_capture_sources.cpp
  src/platform/windows/win32/win32_copy_system.cpp
  src/platform/windows/win32/win32_foreground.cpp
  src/platform/windows/win32/win32_mouse_hook.cpp
  src/platform/windows/win32/win32_watcher.cpp
)
target_link_libraries(marlowen_win32_watcher PUBLIC marlowen_watcher marlowen_win32_base ole32
  oleaut32)
target_compile_options(marlowen_win32_watcher PRIVATE ${MARLOWEN_WARNINGS})

if(MARLOWEN_TESTS)
  # The simulated copy's order and wait, with a fake of the system, on Windows too.
  target_sources(marlowen_watcher_tests PRIVATE tests/watcher/windows_simulated_copy_test.cpp)

  # Real system calls: the borrow events, the clipboard, Ctrl+C into an edit control, the
  # foreground process, the mouse hook and the capture worker on them; UI Automation is stood in.
  marlowen_windows_test(marlowen_win32_watcher_tests
    tests/windows/uia_reader_test.cpp
    tests/windows/watcher_win32_test.cpp
  )
  target_link_libraries(marlowen_win32_watcher_tests PRIVATE marlowen_win32_watcher)
  # It moves the pointer, types into the foreground window and borrows the clipboard: nothing
  # else that needs the desktop may run beside it.
  set_tests_properties(marlowen_win32_watcher_tests PROPERTIES RESOURCE_LOCK "wine_clipboard;wine_desktop")
endif()
