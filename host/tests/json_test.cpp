/*
 * Checks the JSON writers' output form and the reader's refusal of anything but exactly one valid
 * value. Each test calls to_pretty_json, to_compact_json or parse_json directly and compares the
 * result with literal text or built values, so the tests share no state.
 */
#include "base/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marlowen {
namespace {

// Builds depth opening brackets followed by as many closing ones, so nested_arrays(3) is "[[[]]]".
std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonWriting, PrettyFormHasTwoSpacesSortedMembersAndNoFinalNewline) {
    const Json value = {{"zone", "Europe/Berlin"}, {"theme", "dark"}};
    EXPECT_EQ(to_pretty_json(value), "{\n  \"theme\": \"dark\",\n  \"zone\": \"Europe/Berlin\"\n}");
    EXPECT_EQ(to_pretty_json(Json::object()), "{}");
    EXPECT_EQ(to_pretty_json(nullptr), "null");
    EXPECT_EQ(to_pretty_json(Json{{"a", Json::array()}, {"b", {1, {{"c", Json::object()}}}}}),
              "{\n  \"a\": [],\n  \"b\": [\n    1,\n    {\n      \"c\": {}\n    }\n  ]\n}");
}

TEST(JsonWriting, MembersAreInByteOrderOfTheirKeys) {
    // Byte order puts upper-case before lower-case, a key before its longer extension ("a" before
    // "aa"), and the two-byte UTF-8 "é" after every ASCII key.
    const auto value = parse_json(R"({"é":1,"b":2,"Z":3,"a":4,"B":5,"aa":6})");
    ASSERT_TRUE(value);
    EXPECT_EQ(to_compact_json(*value), R"({"B":5,"Z":3,"a":4,"aa":6,"b":2,"é":1})");
}

TEST(JsonWriting, NumbersKeepTheFormTheyCameAs) {
    const auto value = parse_json(R"([1, 1.0, 1.5, -5, 18446744073709551615, -0.0, 1e2])");
    ASSERT_TRUE(value);
    // Integers, including the unsigned 64-bit maximum, and -0.0 come back as read, while 1e2 is
    // written as 100.0.
    EXPECT_EQ(to_compact_json(*value), "[1,1.0,1.5,-5,18446744073709551615,-0.0,100.0]");
}

TEST(JsonWriting, InvalidUtf8BuiltInCodeIsReplacedNotThrown) {
    const Json value = std::string(
        "a\xff"
        "b");
    // 0xFF never occurs in UTF-8, so the writer puts U+FFFD (bytes EF BF BD) in its place instead
    // of throwing.
    EXPECT_EQ(to_compact_json(value),
              "\"a\xEF\xBF\xBD"
              "b\"");
    EXPECT_EQ(to_compact_json(OrderedJson{{"k", std::string("\xC0")}}), "{\"k\":\"\xEF\xBF\xBD\"}");
}

TEST(JsonReading, TakesOneValueOfAnyTypeSurroundedByWhiteSpace) {
    EXPECT_EQ(parse_json(" \t\r\n{}\n"), Json::object());
    EXPECT_EQ(parse_json("null"), Json(nullptr));
    EXPECT_EQ(parse_json("42"), Json(42));
    EXPECT_EQ(parse_json(R"(["x", true])"), Json({"x", true}));
    EXPECT_EQ(parse_json(R"({"a":{"b":[1,{"c":null}]}})"),
              Json({{"a", {{"b", {1, {{"c", nullptr}}}}}}}));
}

TEST(JsonReading, RefusesWhatIsNotExactlyOneValidValue) {
    const char* const cases[] = {
        "",
        "   ",
        "{\"a\": [1, 2",     // truncated
        "{} {}",             // a second value
        "{}x",               // trailing characters
        "\xEF\xBB\xBF{}",    // byte-order mark
        "\xEF\xBB\xBF",      // nothing but a byte-order mark
        "\"\xff\"",          // not UTF-8
        "\"\xC0\xAF\"",      // overlong encoding
        "\"\xED\xA0\x80\"",  // an encoded surrogate
        "\"\\ud800\"",       // a lone surrogate escape
        "{'a': 1}",          // single quotes
        "[1,]",              // trailing comma
        "NaN",
        "1e400",        // out of range
        "// note\n{}",  // comments
    };
    for (const char* text : cases) {
        EXPECT_FALSE(parse_json(text)) << text;
    }
    // The library alone would stop reading at a NUL byte.
    EXPECT_FALSE(parse_json(std::string_view("{}\0", 3)));
    // The length covers the bytes after the NUL, so a valid value followed by NUL and more text is
    // still refused.
    EXPECT_FALSE(parse_json(std::string_view("{}\0{\"a\":1}", 10)));
    EXPECT_FALSE(parse_json(std::string_view("\"a\0\"", 4)));
}

TEST(JsonReading, NestingDeeperThan128LevelsIsRefused) {
    EXPECT_TRUE(parse_json(nested_arrays(128)));
    EXPECT_FALSE(parse_json(nested_arrays(129)));
    EXPECT_FALSE(parse_json(nested_arrays(100'000)));

    std::string objects;
    // 128 nested objects close after the innermost 1, so wrapping them in one array makes 129
    // levels.
    for (int i = 0; i < 128; ++i) objects += "{\"a\":";
    objects += "1" + std::string(128, '}');
    EXPECT_TRUE(parse_json(objects));
    EXPECT_FALSE(parse_json("[" + objects + "]"));
}

TEST(JsonReading, DuplicateMembersKeepTheLastOrAreRefused) {
    // By default a repeated key keeps its last value; with Reject it is refused even when nested,
    // while equal keys in separate objects stay allowed.
    EXPECT_EQ(parse_json(R"({"a":1,"a":2})"), Json({{"a", 2}}));
    EXPECT_FALSE(parse_json(R"({"a":1,"a":2})", DuplicateMembers::Reject));
    EXPECT_FALSE(parse_json(R"({"x":{"a":1,"a":1}})", DuplicateMembers::Reject));
    EXPECT_EQ(parse_json(R"({"a":{"a":1}})", DuplicateMembers::Reject), Json({{"a", {{"a", 1}}}}));
    EXPECT_EQ(parse_json(R"([{"a":1},{"a":2}])", DuplicateMembers::Reject),
              Json({{{"a", 1}}, {{"a", 2}}}));
}

}  // namespace
}  // namespace marlowen
