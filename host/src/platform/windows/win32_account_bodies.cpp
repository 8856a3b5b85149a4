/*
 * Builds the account bodies from Windows facilities: a WinHTTP client with the given options, a
 * random source, SHA-256 and a loopback listener, each held by shared pointer. The base URL and
 * the opener are moved into make_account_bodies as given.
 */
#include "platform/windows/win32_account_bodies.hpp"

#include "platform/windows/win32_crypto.hpp"
#include "platform/windows/win32_loopback.hpp"

namespace marlowen {

AccountBodies make_windows_account_bodies(std::string base_url, UrlOpener open_url,
                                          WinHttpOptions http) {
    AccountFacilities facilities;
    facilities.base_url = std::move(base_url);
    facilities.http = std::make_shared<Win32HttpClient>(http);
    facilities.random = std::make_shared<Win32Random>();
    facilities.sha256 = std::make_shared<Win32Sha256>();
    facilities.loopback = std::make_shared<Win32Loopback>();
    facilities.open_url = std::move(open_url);
    return make_account_bodies(std::move(facilities));
}

}  // namespace marlowen
