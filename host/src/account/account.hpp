#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace marlowen {

// The content of account.json. The token is a bearer secret: it is written to that file only,
// never into a log line, an error text or an event payload.
struct Account {
    std::string token;
    std::string name;
    std::string email;
    // The settings as they stood after the last synchronisation, as compact JSON text.
    std::optional<std::string> synced_json{};
    std::uint64_t synced_at = 0;
    std::uint64_t local_changed_at = 0;

    bool operator==(const Account&) const = default;
};

// Nothing when the text is not one object with string "token", "name" and "email", optional
// string-or-null "synced_json", optional non-negative integer times, and no member twice.
std::optional<Account> parse_account(std::string_view bytes);

// One compact object, members in the record's own order, no final newline.
std::string serialise_account(const Account& account);

// {"signedIn": false}, or {"email", "name", "signedIn": true}.
Json account_status(const std::optional<Account>& account);

}  // namespace marlowen
