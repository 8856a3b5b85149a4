#include "platform/windows/win32/win32_account_work.hpp"

#include "platform/windows/win32/win32_crypto.hpp"
#include "platform/windows/win32/win32_loopback.hpp"

namespace marlowen {

AccountWork make_windows_account_work(std::string base_url, UrlOpener open_url,
                                      WinHttpOptions http) {
    AccountFacilities facilities;
    facilities.base_url = std::move(base_url);
    facilities.http = std::make_shared<Win32HttpClient>(http);
    facilities.random = std::make_shared<Win32Random>();
    facilities.sha256 = std::make_shared<Win32Sha256>();
    facilities.loopback = std::make_shared<Win32Loopback>();
    facilities.open_url = std::move(open_url);
    return make_account_work(std::move(facilities));
}

}  // namespace marlowen
