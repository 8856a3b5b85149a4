#pragma once

#include <string>

#include "app/account_origin.hpp"
#include "app/account_work.hpp"
#include "platform/linux/account/curl_http.hpp"

namespace marlowen {

// The client settings the program is built with: the system's trust store, unless the build names
// a test service's certificate in its place.
CurlOptions default_account_http();

// Sign-in, sign-out and synchronisation over libcurl, OpenSSL and a POSIX loopback listener.
// Without an opener, the sign-in opens its start page with the desktop's URL opener.
AccountWork make_linux_account_work(std::string base_url = std::string(account_origin()),
                                    UrlOpener open_url = {},
                                    CurlOptions http = default_account_http());

}  // namespace marlowen
