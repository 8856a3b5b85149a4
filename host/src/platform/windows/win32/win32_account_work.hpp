#pragma once

#include <string>

#include "app/account_origin.hpp"
#include "app/account_work.hpp"
#include "platform/windows/win32/win32_http.hpp"

namespace marlowen {

// Sign-in, sign-out and synchronisation over WinHTTP, BCrypt and a Winsock loopback listener.
// Without an opener, the sign-in opens its start page with the desktop's URL opener.
AccountWork make_windows_account_work(std::string base_url = std::string(account_origin()),
                                      UrlOpener open_url = {}, WinHttpOptions http = {});

}  // namespace marlowen
