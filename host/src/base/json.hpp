#pragma once

// The one place that reads and writes JSON. Objects are std::map based, so members are always
// kept and written in byte order of their keys.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

using Json = nlohmann::json;
// For the few records whose members are written in a fixed order of their own.
using OrderedJson = nlohmann::ordered_json;

// Deeper documents are refused: a hostile file must not exhaust the stack of whoever reads it.
inline constexpr std::size_t kMaxJsonDepth = 128;

enum class DuplicateMembers {
    LastWins,  // a member given twice keeps its last value
    Reject,    // a member given twice makes the document unreadable
};

// Exactly one JSON value surrounded by nothing but JSON white space, in valid UTF-8, with no
// byte-order mark, nested at most kMaxJsonDepth levels. Nothing on any failure.
std::optional<Json> parse_json(std::string_view bytes,
                               DuplicateMembers duplicates = DuplicateMembers::LastWins);

// The same reading, with the parser's description of the first fault when it fails.
std::expected<Json, std::string> parse_json_described(
    std::string_view bytes, DuplicateMembers duplicates = DuplicateMembers::LastWins);

// Two spaces per level, one member or element a line, "{}" and "[]" when empty, no final newline.
std::string to_pretty_json(const Json& value);

// No white space at all.
std::string to_compact_json(const Json& value);
std::string to_compact_json(const OrderedJson& value);

}  // namespace marlowen
