#pragma once

#include <cstddef>
#include <string_view>

namespace marlowen {

// One UTF-8 sequence starting at `at` (before the end of `bytes`): whether it is well-formed,
// and how many bytes it spans. Overlong forms, surrogates, values past U+10FFFF and cut
// sequences are ill-formed; an ill-formed one spans its maximal valid prefix (at least one
// byte), which the Unicode standard recommends replacing by one U+FFFD.
struct Utf8Step {
    bool valid;
    std::size_t length;
};
Utf8Step utf8_step(std::string_view bytes, std::size_t at);

// The code point of a well-formed sequence `utf8_step` measured.
char32_t utf8_code_point(std::string_view bytes, std::size_t at, std::size_t length);

}  // namespace marlowen
