/*
 * Inflates an embedded file with zlib into a buffer of its recorded size.
 */
#include <zlib.h>

#include "pages/embedded_pages.hpp"

namespace marlowen {

std::optional<std::string> inflate_page(const EmbeddedPage& page) {
    std::string out(page.size, '\0');
    uLongf size = static_cast<uLongf>(page.size);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, page.data,
                   static_cast<uLong>(page.packed_size)) != Z_OK ||
        size != page.size) {
        return std::nullopt;
    }
    return out;
}

}  // namespace marlowen
