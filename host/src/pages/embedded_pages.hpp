#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlowen {

// A page file held inside the program, zlib-compressed.
struct EmbeddedPage {
    std::string_view name;  // the file name it is served under, e.g. "card.html"
    const unsigned char* data;
    std::size_t packed_size;
    std::size_t size;
};

// Generated at build time from the built pages.
const std::vector<EmbeddedPage>& embedded_pages();

// The file's bytes, inflated; nothing when they do not inflate to the size recorded.
std::optional<std::string> inflate_page(const EmbeddedPage& page);

// The page's bytes, inflated; nothing for a name that is not a page or data that does not inflate.
std::optional<std::string> page_bytes(std::string_view name);

// The media type a page file is served with.
std::string_view page_media_type(std::string_view name);

}  // namespace marlowen
