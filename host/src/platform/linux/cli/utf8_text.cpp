#include "platform/linux/cli/utf8_text.hpp"

#include "base/utf8.hpp"

namespace marlowen {
namespace {

// The length of the well-formed sequence at `at`, or 0 where the engine takes U+FFFD for one
// byte: an ill-formed byte, or a NUL, which ends a text handed to the engine.
std::size_t sequence_length(std::string_view s, std::size_t at) {
    if (s[at] == '\0') return 0;
    const Utf8Step step = utf8_step(s, at);
    return step.valid ? step.length : 0;
}

}  // namespace

std::string engine_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequence_length(bytes, at);
        if (length == 0) {
            out += "\xef\xbf\xbd";
            ++at;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::size_t Utf16Walker::byte_at(std::size_t units) {
    while (m_unit < units && m_byte < m_bytes.size()) {
        const std::size_t length = sequence_length(m_bytes, m_byte);
        m_unit += length == 4 ? 2 : 1;
        m_byte += length == 0 ? 1 : length;
    }
    return m_byte;
}

}  // namespace marlowen
