# Writes the host's browser table from the one list both halves share (shared/browsers.json):
#   cmake -DINPUT=<browsers.json> -DOUTPUT=<browser_table.hpp> -P gen-browsers.cmake
# Entries are written lower-case (A to Z only), as the rule compares them.
file(READ "${INPUT}" document)

function(entries_of key out)
  string(JSON count LENGTH "${document}" "${key}")
  math(EXPR last "${count} - 1")
  set(lines "")
  foreach(i RANGE ${last})
    string(JSON entry GET "${document}" "${key}" ${i})
    if(NOT entry MATCHES "^[A-Za-z0-9._-]+$")
      message(FATAL_ERROR "${INPUT}: ${key}[${i}] \"${entry}\" holds more than letters, digits, . _ -")
    endif()
    string(TOLOWER "${entry}" entry)
    string(APPEND lines "    std::string_view(\"${entry}\"),\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
  set(${out}_count ${count} PARENT_SCOPE)
endfunction()

entries_of(prefixes prefixes)
entries_of(programs programs)

set(text "// Generated from shared/browsers.json by host/cmake/gen-browsers.cmake: edit the list there.
#pragma once

#include <array>
#include <string_view>

namespace marlowen::browser_table {

// An id or a name that begins with one of these is a browser's.
inline constexpr std::array<std::string_view, ${prefixes_count}> kPrefixes = {
${prefixes}};

// An id or a name that is one of these, optionally followed by \".exe\", is a browser's.
inline constexpr std::array<std::string_view, ${programs_count}> kPrograms = {
${programs}};

}  // namespace marlowen::browser_table
")
# Rewritten only when it changes, so that an unchanged list rebuilds nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
