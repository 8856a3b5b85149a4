#pragma once

#include <string>

namespace marlowen {

// The system's own description of an error code, in UTF-8 without the final line break; the
// code in decimal when the system has no text for it. With a module name, that loaded module's
// message table is asked first (WinHTTP keeps its texts in its own).
std::string win32_error_text(unsigned long code, const wchar_t* module_name = nullptr);

}  // namespace marlowen
