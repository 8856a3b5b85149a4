# The Windows desktop program: Win32 windows with WebView2 pages around the portable core, and its
# tests under Wine. Included by windows.cmake.

# The pages, compressed into the program by a tool that runs on the build machine.
set(MARLOWEN_EMBED_PAGES_TOOL "" CACHE FILEPATH
    "embed_pages built for the build machine (from tools/embed_pages.cpp)")
set(MARLOWEN_PAGES_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../web/dist" CACHE PATH
    "the built pages (npm run build in web/)")
if(NOT MARLOWEN_EMBED_PAGES_TOOL)
  message(FATAL_ERROR "MARLOWEN_EMBED_PAGES_TOOL must name a native embed_pages")
endif()
set(windows_page_files)
foreach(page card popup welcome)
  foreach(ext html js)
    if(NOT EXISTS "${MARLOWEN_PAGES_DIR}/${page}.${ext}")
      message(FATAL_ERROR "${MARLOWEN_PAGES_DIR}/${page}.${ext} is missing: build the pages "
                          "first (npm run build in web/)")
    endif()
    list(APPEND windows_page_files "${MARLOWEN_PAGES_DIR}/${page}.${ext}")
  endforeach()
endforeach()
set(windows_pages_cpp "${CMAKE_CURRENT_BINARY_DIR}/embedded_pages_data.cpp")
add_custom_command(OUTPUT "${windows_pages_cpp}"
  COMMAND "${MARLOWEN_EMBED_PAGES_TOOL}" "${windows_pages_cpp}" ${windows_page_files}
  DEPENDS "${MARLOWEN_EMBED_PAGES_TOOL}" ${windows_page_files}
  COMMENT "Embedding the built pages")

# zlib built for Windows, linked in statically: the program needs no DLL of its own.
find_library(MARLOWEN_MINGW_ZLIB NAMES libz.a REQUIRED)

# The pages held in memory and their inflation.
add_library(marlowen_win32_pages STATIC src/pages/embedded_pages.cpp src/pages/inflate_page.cpp
  "${windows_pages_cpp}")
target_include_directories(marlowen_win32_pages PUBLIC src)
target_link_libraries(marlowen_win32_pages PUBLIC "${MARLOWEN_MINGW_ZLIB}")
target_compile_options(marlowen_win32_pages PRIVATE ${MARLOWEN_WARNINGS})

# The shell, windows, desktop services and main thread: everything the Wine tests drive.
add_library(marlowen_win32_desktop STATIC
  src/platform/windows/win32/win32_desktop.cpp
  src/platform/windows/win32/win32_main_thread.cpp
  src/platform/windows/win32/win32_shell.cpp
  src/platform/windows/win32/win32_windows.cpp
)
target_link_libraries(marlowen_win32_desktop PUBLIC marlowen_win32_base user32 shell32 ole32
                      shcore dwmapi uuid)
target_compile_options(marlowen_win32_desktop PRIVATE ${MARLOWEN_WARNINGS})

# The WebView2 views: loaded from the runtime installed on the user's machine. Wine has no
# WebView2, so this part is compiled here but never runs.
add_library(marlowen_wv2 STATIC
  src/platform/windows/webview2/wv2_loader.cpp
  src/platform/windows/webview2/wv2_views.cpp
)
target_link_libraries(marlowen_wv2 PUBLIC marlowen_win32_desktop marlowen_win32_pages shlwapi)
target_compile_options(marlowen_wv2 PRIVATE ${MARLOWEN_WARNINGS})

add_executable(marlowen WIN32 src/platform/windows/main.cpp)
target_link_libraries(marlowen PRIVATE marlowen_wv2 marlowen_watcher)
target_compile_options(marlowen PRIVATE ${MARLOWEN_WARNINGS})
# A GUI program with a Unicode entry point.
target_link_options(marlowen PRIVATE -municode)

if(MARLOWEN_TESTS)
  # The web-message bridge and the other portable pieces of this program, on Windows too, and
  # the real Win32 calls Wine supports.
  marlowen_windows_test(marlowen_win32_desktop_tests
    tests/geometry_test.cpp
    tests/page_origin_test.cpp
    tests/task_queue_test.cpp
    tests/page_bridge_test.cpp
    tests/windows/win32_data_files_test.cpp
    tests/windows/win32_desktop_test.cpp
    tests/windows/win32_shell_test.cpp
    tests/windows/wv2_declarations_test.cpp
  )
  target_link_libraries(marlowen_win32_desktop_tests PRIVATE marlowen_win32_desktop)
  # The clipboard and the foreground window are one for the whole Wine desktop: tests that
  # write the one or activate windows take turns.
  set_tests_properties(marlowen_win32_desktop_tests PROPERTIES
                       RESOURCE_LOCK "wine_clipboard;wine_desktop")

  # The program itself must start under Wine and stop at the missing WebView2 runtime with its
  # fatal text.
  add_test(NAME marlowen_starts_until_webview2
    COMMAND "${CMAKE_COMMAND}" -DPROGRAM=$<TARGET_FILE:marlowen>
            -DRUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}
            -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/start_without_webview2.cmake")
  # A started program holds the program's single-instance objects while it runs.
  set_tests_properties(marlowen_starts_until_webview2 PROPERTIES
                       RESOURCE_LOCK "marlowen_instance;wine_desktop")
endif()

if(MARLOWEN_TESTS)
  # A stand-in for the WebView2 runtime, for tests only: it is never part of marlowen.exe nor
  # shipped. Beside a copy of the program it lets the whole start-up and event loop run under
  # Wine, and records what the program asks of the views.
  add_library(marlowen_wv2_standin SHARED tests/windows/wv2_standin/standin.cpp)
  # In a folder of its own: beside the built marlowen.exe it would stand in for the runtime in
  # every other test that starts the program.
  set_target_properties(marlowen_wv2_standin PROPERTIES PREFIX "" OUTPUT_NAME WebView2Loader
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/wv2_standin")
  target_include_directories(marlowen_wv2_standin PRIVATE src)
  target_link_libraries(marlowen_wv2_standin PRIVATE marlowen_win32_base shlwapi ole32 user32)
  target_compile_options(marlowen_wv2_standin PRIVATE ${MARLOWEN_WARNINGS})
  # Needs nothing but system DLLs, as the program does.
  target_link_options(marlowen_wv2_standin PRIVATE -static -static-libgcc -static-libstdc++)

  # The real program with the stand-in: started, driven as its pages and watched from outside.
  add_executable(marlowen_program_test tests/windows/program_under_wine_test.cpp)
  target_include_directories(marlowen_program_test PRIVATE src)
  target_link_libraries(marlowen_program_test PRIVATE marlowen_test_support GTest::gtest shell32
                        ole32 user32)
  target_compile_options(marlowen_program_test PRIVATE ${MARLOWEN_WARNINGS})
  add_dependencies(marlowen_program_test marlowen marlowen_wv2_standin)
  add_test(NAME marlowen_program_under_wine
    COMMAND marlowen_program_test $<TARGET_FILE:marlowen> $<TARGET_FILE:marlowen_wv2_standin>)
  # It runs the program, which holds the single-instance objects, owns windows on the desktop and
  # the user's data folders of the prefix.
  set_tests_properties(marlowen_program_under_wine PROPERTIES
                       RESOURCE_LOCK "marlowen_instance;wine_desktop;wine_clipboard")
endif()
