/*
 * Builds the Linux account work by handing libcurl, OpenSSL and POSIX implementations of the
 * account facilities to the shared account code.
 */
#include "platform/linux/account/linux_account_work.hpp"

#include "platform/linux/account/openssl_crypto.hpp"
#include "platform/linux/posix/posix_loopback.hpp"

namespace marlowen {

#ifndef MARLOWEN_ACCOUNT_CA_FILE
// An empty name means no certificate file is given at build time.
#define MARLOWEN_ACCOUNT_CA_FILE ""
#endif

CurlOptions default_account_http() {
    CurlOptions options;
    const std::string ca_file = MARLOWEN_ACCOUNT_CA_FILE;
    // An empty name leaves ca_file unset, so requests check against the system's trust store.
    if (!ca_file.empty()) options.ca_file = ca_file;
    return options;
}

AccountWork make_linux_account_work(std::string base_url, UrlOpener open_url, CurlOptions http) {
    AccountFacilities facilities;
    facilities.base_url = std::move(base_url);
    // Each facility is held by a shared pointer, so the account code can keep it for as long as it
    // needs.
    facilities.http = std::make_shared<CurlHttpClient>(std::move(http));
    facilities.random = std::make_shared<OpenSslRandom>();
    facilities.sha256 = std::make_shared<OpenSslSha256>();
    facilities.loopback = std::make_shared<PosixLoopback>();
    facilities.open_url = std::move(open_url);
    return make_account_work(std::move(facilities));
}

}  // namespace marlowen
