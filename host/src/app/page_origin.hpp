#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

// The rules of the program's private origin, which serves its pages from memory.

// Nothing but the program's own origin: no remote script, style, image, font or connection.
// Styles are set by the pages' scripts, so inline style stays allowed.
std::string content_security_policy(std::string_view origin);

// True when `uri` is a document or resource of `origin` (scheme and host, no final slash).
bool on_origin(std::string_view uri, std::string_view origin);

// The page name a request of `origin` asks for ("card.html"), or nothing when the address is
// not one of its pages: another origin, a folder, a query or fragment, or a path with slashes.
std::optional<std::string_view> requested_page(std::string_view uri, std::string_view origin);

}  // namespace marlowen
