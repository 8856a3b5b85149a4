#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace marlowen {

class HostCore;
class Win32Shell;

// The program's private origin. The .invalid name never resolves, so nothing ever leaves the
// machine even if a request escaped the view's own handler.
inline constexpr std::string_view kWebViewOrigin = "https://app.marlowen.invalid";

// Gives each of the shell's windows its WebView2 view, loading its page from the embedded pages,
// with the bridge to `core` installed before the page's own scripts run. Runs the message loop
// until every view exists. Browser data stays in `user_data`. An error names what failed,
// including a missing runtime.
std::expected<void, std::string> attach_views(Win32Shell& shell, HostCore& core,
                                              const std::filesystem::path& user_data);

}  // namespace marlowen
