# Writes the GNOME Shell extension's sources into a header, as raw strings the program writes
# out when the user installs the extension:
#   cmake -DINPUT_DIR=<desktop/gnome-shell> -DOUTPUT=<gnome_extension_sources.hpp> -P gen-gnome-extension.cmake
set(text "// Generated from host/desktop/gnome-shell by host/cmake/gen-gnome-extension.cmake.
#pragma once

#include <string_view>

namespace marlowen {
")
foreach(pair "logic.js;kGnomeExtensionLogic" "extension-legacy.js;kGnomeExtensionLegacy"
             "extension-module.js;kGnomeExtensionModule")
  list(GET pair 0 file)
  list(GET pair 1 name)
  file(READ "${INPUT_DIR}/${file}" source)
  if(source MATCHES "\\)JS\"")
    message(FATAL_ERROR "${INPUT_DIR}/${file} holds the raw string's closing delimiter")
  endif()
  string(APPEND text "\ninline constexpr std::string_view ${name} = R\"JS(${source})JS\";\n")
endforeach()
string(APPEND text "\n}  // namespace marlowen\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
