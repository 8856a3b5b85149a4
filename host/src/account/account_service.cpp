/*
 * Speaks to three endpoints of the account service through the shared HttpClient, each address
 * being the base followed by a fixed path. exchange_code posts the code and verifier as JSON and
 * returns the token with a display name and e-mail address. fetch_settings and put_settings send
 * the bearer token and read the "settings" member of the answer. logout posts and discards the
 * result. Failures become the fixed texts or FetchFailure values, never the client's own error
 * text.
 */
#include "account/account_service.hpp"

#include "account/services.hpp"

namespace marlowen {
namespace {

constexpr std::string_view kTokenPath = "/api/apps/token";
constexpr std::string_view kSettingsPath = "/api/apps/marlowen/settings";
constexpr std::string_view kLogoutPath = "/api/auth/logout";

// A transport error and any status of 400 or above both count; for example, 404 and 500 are
// failures, while 200 is not.
bool failed(const std::expected<HttpResponse, std::string>& answer) {
    return !answer || answer->status >= 400;
}

// Gives an empty string when the value is no object, lacks the member or holds a non-string, so a
// user with no name becomes "".
std::string string_member(const Json& object, const char* name) {
    if (!object.is_object()) return {};
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The member "settings" of an object; null when the value is no object or lacks it.
Json settings_member(const Json& answer) {
    if (!answer.is_object()) return nullptr;
    const auto it = answer.find("settings");
    return it == answer.end() ? Json(nullptr) : *it;
}

}  // namespace

std::expected<SignedInUser, std::string> AccountService::exchange_code(std::string_view code,
                                                                       std::string_view verifier,
                                                                       std::stop_token stop) {
    OrderedJson body = OrderedJson::object();
    body["code"] = code;
    body["verifier"] = verifier;
    const auto answer =
        m_http.send({"POST", url(kTokenPath), std::nullopt, to_compact_json(body)}, stop);
    // The client's error text is dropped in favour of the fixed sign-in failure text.
    if (failed(answer)) return std::unexpected(std::string(kSignInFailed));
    const auto document = parse_json(answer->body);
    if (!document) return std::unexpected(std::string(kReadJsonFailed));
    // The token must be a string member of an object; any other shape gives the same failure text
    // as a refused request.
    const auto token = document->is_object() ? document->find("token") : document->end();
    if (!document->is_object() || token == document->end() || !token->is_string()) {
        return std::unexpected(std::string(kSignInFailed));
    }
    const auto user = document->find("user");
    // Without a "user" member, a local null stands in, so the name and e-mail come out empty
    // instead of failing the sign-in.
    const Json no_user = nullptr;
    const Json& user_object = user == document->end() ? no_user : *user;
    return SignedInUser{token->get<std::string>(), string_member(user_object, "name"),
                        string_member(user_object, "email")};
}

std::expected<Json, FetchFailure> AccountService::fetch_settings(std::string_view token,
                                                                 std::stop_token stop) {
    const auto answer = m_http.send({"GET", url(kSettingsPath), std::string(token)}, stop);
    // Tested before the general failure check: a 401 would otherwise be reported as Failed, and
    // the caller could not tell a revoked token from other failures.
    if (answer && answer->status == 401) return std::unexpected(FetchFailure::Unauthorised);
    if (failed(answer)) return std::unexpected(FetchFailure::Failed);
    const auto document = parse_json(answer->body);
    // A body that cannot be parsed is treated like an answer holding no settings.
    return document ? settings_member(*document) : Json(nullptr);
}

std::optional<Json> AccountService::put_settings(std::string_view token, const Json& local,
                                                 std::stop_token stop) {
    const Json body = {{"settings", local}};
    const auto answer =
        m_http.send({"PUT", url(kSettingsPath), std::string(token), to_compact_json(body)}, stop);
    if (failed(answer)) return std::nullopt;
    const auto document = parse_json(answer->body);
    // When the answer cannot be read, the upload is taken as stored and the local value is given
    // back.
    return document ? settings_member(*document) : local;
}

void AccountService::logout(std::string_view token, std::stop_token stop) {
    (void)m_http.send({"POST", url(kLogoutPath), std::string(token)}, stop);
}

}  // namespace marlowen
