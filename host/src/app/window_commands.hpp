#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

// Each window's page may call only the commands that page uses: a page that came to run a
// script not its own (through a fault in the web view, say) reaches no more of the host than its
// window needs. Both backends' bridges ask this before a call reaches the command table.
bool window_may_call(std::string_view label, std::string_view command);

// Nothing when the window may call the command; otherwise the rejection's text: a command no
// page uses is as unknown as one that does not exist.
std::optional<std::string> window_call_refusal(std::string_view label, std::string_view command);

}  // namespace marlowen
