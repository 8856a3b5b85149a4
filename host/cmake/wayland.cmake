# The selection watcher under Wayland: data-control over a Wayland connection of the program's
# own, the desktops' sockets, and XWayland for what X11 still sees. The protocols' client code
# is generated from the descriptions held in the source tree.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

set(wl_protocol_dir "${CMAKE_CURRENT_SOURCE_DIR}/src/platform/linux/wayland/wl_protocols")
set(wl_generated_dir "${CMAKE_CURRENT_BINARY_DIR}/wl_protocols")
file(MAKE_DIRECTORY "${wl_generated_dir}")
set(wl_protocol_sources)
foreach(protocol wlr_data_control_unstable_v1 ext_data_control_v1
    wlr_foreign_toplevel_management_unstable_v1)
  set(xml "${wl_protocol_dir}/${protocol}.xml")
  add_custom_command(
    OUTPUT "${wl_generated_dir}/${protocol}.h" "${wl_generated_dir}/${protocol}.c"
    COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${wl_generated_dir}/${protocol}.h"
    COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${wl_generated_dir}/${protocol}.c"
    DEPENDS "${xml}"
    COMMENT "Generating the ${protocol} protocol's client code")
  list(APPEND wl_protocol_sources "${wl_generated_dir}/${protocol}.c")
endforeach()
enable_language(C)
add_library(marlowen_wl_protocols STATIC ${wl_protocol_sources})
# The generated headers are C and not ours: included as system headers, they stay quiet.
target_include_directories(marlowen_wl_protocols SYSTEM PUBLIC "${wl_generated_dir}")
target_link_libraries(marlowen_wl_protocols PUBLIC PkgConfig::WAYLAND_CLIENT)

add_library(marlowen_wl_watcher STATIC
  src/platform/linux/wayland/wl_data_control.cpp
  src/platform/linux/wayland/wl_desktop_ipc.cpp
  src/platform/linux/wayland/wl_toplevels.cpp
  src/platform/linux/wayland/wl_watcher.cpp
)
target_link_libraries(marlowen_wl_watcher PUBLIC marlowen_x11_watcher marlowen_wl_protocols)
target_compile_options(marlowen_wl_watcher PRIVATE ${MARLOWEN_WARNINGS})

# For the benchmarks: the monotonic moment the card window is mapped, seen from outside.
add_executable(map_clock tools/map_clock.cpp)
target_link_libraries(map_clock PRIVATE PkgConfig::X11_WATCHER)
target_compile_options(map_clock PRIVATE ${MARLOWEN_WARNINGS})

# For the end-to-end tests: a pointer a test drives on a headless compositor without devices.
set(vp_xml "${CMAKE_CURRENT_SOURCE_DIR}/tests/wayland/virtual_pointer.xml")
add_custom_command(
  OUTPUT "${wl_generated_dir}/virtual_pointer.h" "${wl_generated_dir}/virtual_pointer.c"
  COMMAND "${WAYLAND_SCANNER}" client-header "${vp_xml}" "${wl_generated_dir}/virtual_pointer.h"
  COMMAND "${WAYLAND_SCANNER}" private-code "${vp_xml}" "${wl_generated_dir}/virtual_pointer.c"
  DEPENDS "${vp_xml}"
  COMMENT "Generating the test pointer's protocol code")
add_library(virtual_pointer_protocol STATIC "${wl_generated_dir}/virtual_pointer.c")
target_include_directories(virtual_pointer_protocol SYSTEM PUBLIC "${wl_generated_dir}")
target_link_libraries(virtual_pointer_protocol PUBLIC PkgConfig::WAYLAND_CLIENT)
add_executable(virtual_pointer tools/virtual_pointer.cpp)
target_link_libraries(virtual_pointer PRIVATE virtual_pointer_protocol)
target_compile_options(virtual_pointer PRIVATE ${MARLOWEN_WARNINGS})
