/*
 * Tests the account record's text form: parse_account accepts only one strict JSON object with
 * string token, name and email, optional synced_json as string or null, and unsigned 64-bit
 * integer times, and rejects everything else as signed out. serialise_account writes the record
 * compactly in field order, and the two round-trip. account_status builds the page's status, which
 * never includes the token.
 */
#include "account/account.hpp"

#include <gtest/gtest.h>

namespace marlowen {
namespace {

TEST(AccountFile, AFullRecord) {
    const auto account = parse_account(
        R"({"token":"t","name":"Ada","email":"ada@example.com","synced_json":"{\"a\":1}",)"
        R"("synced_at":1700000000000,"local_changed_at":18446744073709551615})");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->token, "t");
    EXPECT_EQ(account->name, "Ada");
    EXPECT_EQ(account->email, "ada@example.com");
    EXPECT_EQ(account->synced_json, R"({"a":1})");
    EXPECT_EQ(account->synced_at, 1'700'000'000'000u);
    EXPECT_EQ(account->local_changed_at, 18'446'744'073'709'551'615u);
}

TEST(AccountFile, OnlyTokenNameAndEmailMeansNeverSynchronised) {
    // Surrounding whitespace, any key order, unknown keys and empty strings are accepted; missing
    // synced fields become nullopt and 0.
    const auto account = parse_account(R"( {"email":"","name":"","token":"t","extra":[1,{}]} )");
    ASSERT_TRUE(account);
    EXPECT_EQ(*account, (Account{"t", "", "", std::nullopt, 0, 0}));
    // -0 reads as 0, and a null synced_json is the same as none.
    EXPECT_EQ(parse_account(R"({"token":"t","name":"n","email":"e","synced_json":null,)"
                            R"("synced_at":-0})"),
              (Account{"t", "n", "e", std::nullopt, 0, 0}));
}

TEST(AccountFile, UnreadableFilesMeanSignedOut) {
    // Rejected: negative, fractional and exponent numbers, even 1.0 and 1e3; strings, null or
    // booleans for times; 2^64; missing or non-string token, name or email; an object for
    // synced_json; two documents or trailing text; repeated keys, unknown ones too; truncation; a
    // leading byte-order mark; an invalid UTF-8 byte; a non-object top level; "null"; and empty
    // text.
    const char* const cases[] = {
        R"({"token":"t","name":"n","email":"e","synced_at":-5})",
        R"({"token":"t","name":"n","email":"e","synced_at":1.5})",
        R"({"token":"t","name":"n","email":"e","synced_at":1.0})",
        R"({"token":"t","name":"n","email":"e","synced_at":1e3})",
        R"({"token":"t","name":"n","email":"e","synced_at":"5"})",
        R"({"token":"t","name":"n","email":"e","synced_at":null})",
        R"({"token":"t","name":"n","email":"e","local_changed_at":18446744073709551616})",
        R"({"token":"t","name":"n","email":"e","local_changed_at":true})",
        R"({"token":"t","email":"e"})",
        R"({"token":"t","name":5,"email":"e"})",
        R"({"token":null,"name":"n","email":"e"})",
        R"({"token":"t","name":"n","email":"e","synced_json":{"a":1}})",
        R"({"token":"t","name":"n","email":"e"}{"token":"u","name":"n","email":"e"})",
        R"({"token":"t","name":"n","email":"e"} x)",
        R"({"token":"t","name":"n","email":"e","token":"u"})",
        R"({"token":"t","name":"n","email":"e","extra":1,"extra":2})",
        R"({"token":"t","name":"n","email":"e")",
        "\xEF\xBB\xBF{\"token\":\"t\",\"name\":\"n\",\"email\":\"e\"}",
        "{\"token\":\"t\",\"name\":\"\xff\",\"email\":\"e\"}",
        R"([{"token":"t","name":"n","email":"e"}])",
        "null",
        "",
    };
    for (const char* text : cases) EXPECT_FALSE(parse_account(text)) << text;
    // The depth limit: an unknown value nested 128 arrays deep inside the object is refused, while
    // 127 arrays is still accepted.
    const std::string deep = R"({"token":"t","name":"n","email":"e","extra":)" +
                             std::string(128, '[') + std::string(128, ']') + "}";
    EXPECT_FALSE(parse_account(deep));
    EXPECT_TRUE(parse_account(R"({"token":"t","name":"n","email":"e","extra":)" +
                              std::string(127, '[') + std::string(127, ']') + "}"));
}

TEST(AccountFile, WrittenCompactInTheRecordsOrder) {
    EXPECT_EQ(serialise_account({"t", "n", "e", std::nullopt, 0, 0}),
              R"({"token":"t","name":"n","email":"e","synced_json":null,"synced_at":0,)"
              R"("local_changed_at":0})");
    // A quote in the token, a non-ASCII name, JSON text in synced_json and the largest 64-bit
    // time.
    const Account full{
        "tok\"en", "Zoë", "z@example.com", R"({"b":[1],"a":null})", 7, 18'446'744'073'709'551'615u};
    // The quote is escaped, ë is written as is, and synced_json is kept as an escaped string, not
    // nested JSON.
    EXPECT_EQ(serialise_account(full), R"({"token":"tok\"en","name":"Zoë","email":"z@example.com",)"
                                       R"("synced_json":"{\"b\":[1],\"a\":null}","synced_at":7,)"
                                       R"("local_changed_at":18446744073709551615})");
    EXPECT_EQ(parse_account(serialise_account(full)), full);
}

TEST(AccountStatus, SignedInCarriesExactlyEmailNameAndSignedIn) {
    EXPECT_EQ(to_compact_json(account_status(std::nullopt)), R"({"signedIn":false})");
    // The record is given only token, name and email; the other fields take their defaults.
    const Json status = account_status(Account{"secret-token", "Ada", "ada@example.com"});
    // Keys in alphabetical order and no token field at all.
    EXPECT_EQ(to_compact_json(status),
              R"({"email":"ada@example.com","name":"Ada","signedIn":true})");
}

}  // namespace
}  // namespace marlowen
