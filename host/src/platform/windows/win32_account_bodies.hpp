#pragma once

#include <string>

#include "app/account_bodies.hpp"
#include "platform/windows/win32_http.hpp"

namespace marlowen {

// The account service the program talks to, fixed when it is built.
std::string windows_account_base();

// Sign-in, sign-out and synchronisation over WinHTTP, BCrypt and a Winsock loopback listener.
// Without an opener, the sign-in opens its start page with the desktop's URL opener.
AccountBodies make_windows_account_bodies(std::string base_url = windows_account_base(),
                                          UrlOpener open_url = {}, WinHttpOptions http = {});

}  // namespace marlowen
