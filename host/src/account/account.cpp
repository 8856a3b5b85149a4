/*
 * Converts between the account record and the text of its file, and builds the status object that
 * pages receive. parse_account reads a document that refuses repeated members. It requires the
 * three strings, takes synced_json as a string or as absent or null, and reads the two times
 * through read_time. serialise_account writes every member that parse_account reads, in a fixed
 * order. An absent synced_json is written as null, which parse_account reads back as absent.
 */
#include "account/account.hpp"

namespace marlowen {
namespace {

// A missing time counts as 0; a fraction, a negative or an oversized number makes the file
// unreadable (the reader keeps such numbers as floating point).
bool read_time(const Json& object, const char* member, std::uint64_t& out) {
    const auto it = object.find(member);
    if (it == object.end()) return true;
    // An integer held as unsigned is taken as it is. A signed one is taken only when it is not
    // negative, so -1 returns false and the whole file is refused.
    if (it->is_number_unsigned()) {
        out = it->get<std::uint64_t>();
        return true;
    }
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        out = static_cast<std::uint64_t>(it->get<std::int64_t>());
        return true;
    }
    return false;
}

bool read_string(const Json& object, const char* member, std::string& out) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<Account> parse_account(std::string_view bytes) {
    const auto document = parse_json(bytes, DuplicateMembers::Reject);
    if (!document || !document->is_object()) return std::nullopt;
    Account account;
    if (!read_string(*document, "token", account.token) ||
        !read_string(*document, "name", account.name) ||
        !read_string(*document, "email", account.email)) {
        return std::nullopt;
    }
    // Absent or null leaves synced_json empty; any other type than a string refuses the file.
    if (const auto it = document->find("synced_json"); it != document->end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        account.synced_json = it->get<std::string>();
    }
    if (!read_time(*document, "synced_at", account.synced_at) ||
        !read_time(*document, "local_changed_at", account.local_changed_at)) {
        return std::nullopt;
    }
    return account;
}

std::string serialise_account(const Account& account) {
    OrderedJson object = OrderedJson::object();
    object["token"] = account.token;
    object["name"] = account.name;
    object["email"] = account.email;
    object["synced_json"] = account.synced_json ? OrderedJson(*account.synced_json) : nullptr;
    object["synced_at"] = account.synced_at;
    object["local_changed_at"] = account.local_changed_at;
    return to_compact_json(object);
}

Json account_status(const std::optional<Account>& account) {
    // Only the name and e-mail go out with a signed-in status; the token stays in the record.
    if (!account) return Json{{"signedIn", false}};
    return Json{{"signedIn", true}, {"name", account->name}, {"email", account->email}};
}

}  // namespace marlowen
