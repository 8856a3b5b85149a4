/*
 * Turns raw selection bytes into the event's text. The bytes are decoded into code points with
 * malformed sequences replaced, trimmed of Unicode white space at both ends, checked against the
 * length limit and encoded back to UTF-8. Latin-1 input needs no decoding, since each byte value
 * is already its code point.
 */
#include "watcher/selection_text.hpp"

#include <cstdint>
#include <vector>

#include "base/utf8.hpp"

namespace marlowen {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The Unicode White_Space property, complete.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Decodes strictly: overlong forms, surrogates, values past U+10FFFF and cut sequences each give
// one U+FFFD per maximal bad prefix, as the Unicode standard recommends.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    // A code point never takes less than one byte, so the input's byte count bounds the vector's
    // size.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = utf8_step(text, i);
        out.push_back(step.valid ? utf8_code_point(text, i, step.length) : kReplacement);
        i += step.length;
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    // Encodes by range: below 0x80 one byte, below 0x800 two, below 0x10000 three, otherwise four.
    // For example U+00E9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::optional<std::string> clean_selection_text(std::string_view utf8) {
    const std::vector<char32_t> points = decode_utf8(utf8);
    std::size_t begin = 0, end = points.size();
    while (begin < end && is_white_space(points[begin])) ++begin;
    while (end > begin && is_white_space(points[end - 1])) --end;
    // The limit counts code points after trimming, so 300 characters wrapped in spaces still pass.
    // A selection of white space alone leaves begin equal to end and gives nothing.
    if (begin == end || end - begin > kMaxSelectionCodePoints) return std::nullopt;
    std::string out;
    for (std::size_t i = begin; i < end; ++i) append_utf8(out, points[i]);
    return out;
}

std::string latin1_to_utf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) append_utf8(out, static_cast<std::uint8_t>(c));
    return out;
}

}  // namespace marlowen
