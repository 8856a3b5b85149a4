#pragma once

#include <string>

#include "account/account_bodies.hpp"
#include "platform/linux/curl_http.hpp"

namespace marlowen {

// The account service the program talks to, fixed when it is built.
std::string default_account_base();

// Sign-in, sign-out and synchronisation over libcurl, OpenSSL and a POSIX loopback listener.
// Without an opener, the sign-in opens its start page with the desktop's URL opener.
AccountBodies make_linux_account_bodies(std::string base_url = default_account_base(),
                                        UrlOpener open_url = {}, CurlOptions http = {});

}  // namespace marlowen
