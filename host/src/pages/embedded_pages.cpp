/*
 * Looks up page files by name in the embedded table and picks a media type for serving them from
 * the file's suffix.
 */
#include "pages/embedded_pages.hpp"

namespace marlowen {

std::optional<std::string> page_bytes(std::string_view name) {
    // A linear search; the first entry with an equal name wins.
    for (const EmbeddedPage& page : embedded_pages()) {
        if (page.name == name) return inflate_page(page);
    }
    return std::nullopt;
}

std::string_view page_media_type(std::string_view name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".svg")) return "image/svg+xml";
    if (name.ends_with(".png")) return "image/png";
    // Any other suffix is served as plain bytes.
    return "application/octet-stream";
}

}  // namespace marlowen
