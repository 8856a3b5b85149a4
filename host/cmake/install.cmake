# What `cmake --install` puts on a system: the command and the program, its desktop entry, its AppStream metadata,
# its icons and its manual page. The Debian package is made of exactly this. Included by
# CMakeLists.txt once the program's target exists.
include(GNUInstallDirs)
set(desktop_data "${CMAKE_CURRENT_SOURCE_DIR}/data")
set(app_id dev.ostravel.marlowen)

# The newest release the metadata announces is this version: a new version without its release
# entry stops here rather than going out with the old one.
file(READ "${desktop_data}/${app_id}.metainfo.xml" metainfo)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${desktop_data}/${app_id}.metainfo.xml")
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "${app_id}.metainfo.xml names no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${app_id}.metainfo.xml's newest release is ${CMAKE_MATCH_1}, the project "
                      "is ${PROJECT_VERSION}: add the release to the metadata")
endif()

# The icon theme's sizes, drawn from the one SVG.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg "${desktop_data}/${app_id}.svg")
set(icon_pngs)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${app_id}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}"
    COMMAND "${RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}" "${icon_svg}"
    DEPENDS "${icon_svg}"
    COMMENT "Drawing the ${size} px icon")
  list(APPEND icon_pngs "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${icon_pngs})

install(TARGETS marlowen RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The desktop program and the terminal program, which the command above executes; private to it.
install(TARGETS marlowen_desktop marlowen_terminal RUNTIME DESTINATION lib/marlowen)
install(FILES "${desktop_data}/marlowen.bash-completion" DESTINATION share/bash-completion/completions
        RENAME marlowen)
install(FILES "${icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${desktop_data}/${app_id}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${desktop_data}/${app_id}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${desktop_data}/marlowen.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
