/*
 * Checks and decodes UTF-8 one sequence at a time. `utf8_step` tells whether the sequence at an
 * offset is well-formed and how far it reaches, and `utf8_code_point` then turns a well-formed
 * sequence of that length into its value.
 */
#include "base/utf8.hpp"

namespace marlowen {

Utf8Step utf8_step(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    // Any byte below 0x80 is a whole ASCII character by itself.
    if (lead < 0x80) return {true, 1};
    std::size_t length = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    // 0xC0 and 0xC1 fall to the final else: they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_low = 0xA0;   // overlong
        if (lead == 0xED) second_high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;   // overlong
        if (lead == 0xF4) second_high = 0x8F;  // beyond U+10FFFF
    } else {
        return {false, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // A cut sequence spans only the bytes that were checked: E2 82 at the end of the input
        // gives {false, 2}.
        if (at + i >= bytes.size()) return {false, i};
        const unsigned char low = i == 1 ? second_low : 0x80;
        const unsigned char high = i == 1 ? second_high : 0xBF;
        if (byte(at + i) < low || byte(at + i) > high) return {false, i};
    }
    return {true, length};
}

char32_t utf8_code_point(std::string_view bytes, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (length == 1) return byte(0);
    // The lead's payload: 5, 4 or 3 bits for sequences of 2, 3 or 4 bytes.
    char32_t value = byte(0) & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3Fu);
    return value;
}

}  // namespace marlowen
