#pragma once

// Browser sign-in: the account service's start page opens in the browser, which comes back to a
// one-shot listener on 127.0.0.1 with a one-time code; the code and the proof-key verifier are
// traded for a token.

#include <chrono>
#include <expected>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "account/account_host.hpp"

namespace marlowen {

class AccountService;
class Clock;
class Loopback;
class RandomSource;
class Sha256;

inline constexpr std::chrono::seconds kSignInWait{300};
inline constexpr std::chrono::milliseconds kCallbackPoll{100};

// Opens a URL in the default browser; the opener's error text when it cannot.
using UrlOpener = std::function<std::expected<void, std::string>(std::string_view url)>;

struct SignInFacilities {
    Loopback& loopback;
    RandomSource& random;
    Sha256& sha256;
    AccountService& service;
    // Waits on its steady time, so that a change of the wall clock neither ends nor prolongs
    // the wait.
    Clock& clock;
    UrlOpener open_url;
};

// Null once signed in and synchronised, or the failure text the popup shows.
CommandResult sign_in(AccountHost& host, const SignInFacilities& facilities, std::stop_token stop);

}  // namespace marlowen
