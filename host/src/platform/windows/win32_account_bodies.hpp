#pragma once

#include <string>

#include "app/account_base.hpp"
#include "app/account_bodies.hpp"
#include "platform/windows/win32_http.hpp"

namespace marlowen {

// Sign-in, sign-out and synchronisation over WinHTTP, BCrypt and a Winsock loopback listener.
// Without an opener, the sign-in opens its start page with the desktop's URL opener.
AccountBodies make_windows_account_bodies(std::string base_url = std::string(account_base()),
                                          UrlOpener open_url = {}, WinHttpOptions http = {});

}  // namespace marlowen
