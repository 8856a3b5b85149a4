#include "platform/linux/cli/utf8_text.hpp"

namespace marlowen {
namespace {

// The length of the valid UTF-8 sequence at `at` (NUL not counted as one), or 0.
std::size_t sequence_length(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    if (b == 0) return 0;
    if (b < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) {
        length = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        length = 3;
        if (b == 0xe0) low = 0xa0;   // no overlong forms
        if (b == 0xed) high = 0x9f;  // no surrogates
    } else if (b >= 0xf0 && b <= 0xf4) {
        length = 4;
        if (b == 0xf0) low = 0x90;
        if (b == 0xf4) high = 0x8f;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = byte(at + i);
        const unsigned char lo = i == 1 ? low : static_cast<unsigned char>(0x80);
        const unsigned char hi = i == 1 ? high : static_cast<unsigned char>(0xbf);
        if (c < lo || c > hi) return 0;
    }
    return length;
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
