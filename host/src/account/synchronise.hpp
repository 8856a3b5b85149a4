#pragma once

// Settings synchronisation with the account service, and sign-out.

#include <stop_token>
#include <string_view>

#include "account/account.hpp"
#include "base/json.hpp"

namespace marlowen {

class AccountService;
class AccountHost;

// Whether the local settings changed since the last run: only for an account that synchronised
// before, whose recorded text differs from the local text, with a local change newer than the
// last run.
bool is_dirty(const Account& account, std::string_view local_text);

// The local settings with every member of `chosen` laid over them, when both are objects;
// otherwise the local settings unchanged.
Json merge_settings(const Json& local, const Json& chosen);

// Deep equality in which an integer and a fraction always differ, even when numerically equal.
bool same_json(const Json& a, const Json& b);

// One run, holding the account lock throughout. Reports nothing: a failure leaves everything as
// it was for the next trigger to retry, except a revoked token, which signs the user out.
void synchronise(AccountHost& host, AccountService& service, std::stop_token stop);

// Tells the service, then deletes account.json and announces the signed-out state, even when
// the service cannot be reached.
void sign_out(AccountHost& host, AccountService& service, std::stop_token stop);

}  // namespace marlowen
