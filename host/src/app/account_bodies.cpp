/*
 * Packs sign-in, sign-out and synchronisation as callables for the core, all sharing one copy of
 * the facilities and one AccountService built from them.
 */
#include "app/account_bodies.hpp"

#include "account/account_service.hpp"
#include "account/synchronise.hpp"
#include "base/clock.hpp"

namespace marlowen {
namespace {

struct AccountWork {
    // The service is built from facilities after they are moved in; this relies on facilities
    // being declared before service.
    explicit AccountWork(AccountFacilities given)
        : facilities(std::move(given)), service(*facilities.http, facilities.base_url) {}

    AccountFacilities facilities;
    AccountService service;
};

// Captures the host by reference, so it is built afresh for each sign-in call and used only within
// it.
UrlOpener desktop_opener(AccountHost& host) {
    return [&host](std::string_view url) -> std::expected<void, std::string> {
        if (host.open_url(url)) return {};
        return std::unexpected(std::string("The browser could not be opened."));
    };
}

}  // namespace

AccountBodies make_account_bodies(AccountFacilities facilities) {
    // Paths are appended to the origin as they are.
    while (facilities.base_url.ends_with('/')) facilities.base_url.pop_back();
    // Each callable holds this shared pointer, so the service lives as long as any of them.
    auto work = std::make_shared<AccountWork>(std::move(facilities));
    AccountBodies bodies;
    bodies.sign_in = [work](AccountHost& host, std::stop_token stop) {
        AccountFacilities& given = work->facilities;
        const SignInFacilities sign_in_facilities{
            *given.loopback, *given.random, *given.sha256,
            work->service,   *given.clock,  given.open_url ? given.open_url : desktop_opener(host)};
        return sign_in(host, sign_in_facilities, stop);
    };
    bodies.sign_out = [work](AccountHost& host, std::stop_token stop) -> CommandResult {
        sign_out(host, work->service, stop);
        // A null Json reports success.
        return Json(nullptr);
    };
    bodies.synchronise = [work](AccountHost& host, std::stop_token stop) {
        synchronise(host, work->service, stop);
    };
    return bodies;
}

}  // namespace marlowen
