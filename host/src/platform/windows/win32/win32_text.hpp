#pragma once

#include <string>
#include <string_view>

namespace marlowen {

// The system speaks UTF-16 and the core UTF-8. Malformed input becomes U+FFFD rather than
// nothing, so a name the system hands over is never silently dropped.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace marlowen
