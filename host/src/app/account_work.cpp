/*
 * Packs sign-in, sign-out and synchronisation as callables for the core. The three share one
 * SharedFacilities, holding the given facilities and an AccountService built from them, and each
 * call builds what that operation needs from it and the host it is given.
 */
#include "app/account_work.hpp"

#include "account/account_service.hpp"
#include "account/synchronise.hpp"
#include "base/clock.hpp"

namespace marlowen {
namespace {

// What every piece of the account work holds on to for as long as any of them lives.
struct SharedFacilities {
    explicit SharedFacilities(AccountFacilities given)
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

AccountWork make_account_work(AccountFacilities facilities) {
    // Paths are appended to the origin as they are.
    while (facilities.base_url.ends_with('/')) facilities.base_url.pop_back();
    // Each callable holds this shared pointer, so the service lives as long as any of them.
    auto work = std::make_shared<SharedFacilities>(std::move(facilities));
    AccountWork bodies;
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
