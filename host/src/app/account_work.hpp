#pragma once

#include <memory>
#include <string>

#include "account/account_host.hpp"
#include "account/sign_in.hpp"
#include "base/clock.hpp"

namespace marlowen {

class HttpClient;
class Loopback;
class RandomSource;
class Sha256;

// What the account work needs from the system; a backend fills it in.
struct AccountFacilities {
    // The account service's HTTPS origin, without a final "/".
    std::string base_url;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<RandomSource> random;
    std::shared_ptr<Sha256> sha256;
    std::shared_ptr<Loopback> loopback;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    // Empty: the desktop's opener.
    UrlOpener open_url{};
};

// Sign-in, sign-out and synchronisation over these facilities, for the core to run.
AccountWork make_account_work(AccountFacilities facilities);

}  // namespace marlowen
