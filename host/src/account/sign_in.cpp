/*
 * Runs the browser sign-in. It makes the secrets and opens a loopback listener, then sends the
 * browser to a start address carrying the listener's port. Once the callback's code arrives, it
 * exchanges the code for a token, saves the account, announces it and synchronises. Any failing
 * step returns its text as the command result, and the listener closes on every return.
 */
#include "account/sign_in.hpp"

#include "account/account_service.hpp"
#include "account/account_store.hpp"
#include "account/services.hpp"
#include "account/sign_in_protocol.hpp"
#include "base/clock.hpp"

namespace marlowen {
namespace {

std::unexpected<std::string> failure(std::string_view text) {
    return std::unexpected(std::string(text));
}

// Serves the listener until the browser comes back with the attempt's app_state: the code, or
// the failure text. Every other request is answered 404 and the wait goes on.
std::expected<std::string, std::string> wait_for_code(CallbackListener& listener,
                                                      std::string_view app_state, Clock& clock,
                                                      std::stop_token stop) {
    // A steady clock is used, so changing the wall-clock time does not move the deadline.
    const auto deadline = clock.steady_now() + kSignInWait;
    while (true) {
        // The program is ending; nobody waits for this reply any more.
        if (stop.stop_requested()) return failure(kSignInCancelled);
        if (clock.steady_now() > deadline) return failure(kSignInTimedOut);
        auto connection = listener.accept();
        // The listener is non-blocking, so an empty accept sleeps for one poll interval, which the
        // stop token can cut short.
        if (!connection) {
            clock.sleep_for(kCallbackPoll, stop);
            continue;
        }
        const auto target = request_target(read_request_line(*connection, clock, stop));
        const CallbackDecision decision = decide_callback(target, app_state);
        // The success page goes only to an accepted callback with a code; an accepted callback
        // without one gets 404 and ends the sign-in as cancelled.
        connection->write_all(decision.accepted && decision.code ? signed_in_answer()
                                                                 : not_found_answer());
        connection.reset();
        // A request that does not carry this attempt's app_state is ignored, so a stray request
        // cannot end the wait.
        if (!decision.accepted) continue;
        if (!decision.code) return failure(kSignInCancelled);
        return std::move(*decision.code);
    }
}

}  // namespace

CommandResult sign_in(AccountHost& host, const SignInFacilities& facilities, std::stop_token stop) {
    const auto secrets = make_sign_in_secrets(facilities.random, facilities.sha256);
    if (!secrets) return failure(kSignInFailed);

    // Closed when this function returns, whichever way.
    auto listener = facilities.loopback.listen();
    if (!listener) return std::unexpected(listener.error());
    const std::string start =
        sign_in_start_url(facilities.service.base(), (*listener)->port(), *secrets);
    if (auto opened = facilities.open_url(start); !opened) return std::unexpected(opened.error());
    // Required before wait_for_code, whose polling relies on accept not blocking.
    if (auto ready = (*listener)->make_non_blocking(); !ready) {
        return std::unexpected(ready.error());
    }

    const auto code = wait_for_code(**listener, secrets->app_state, facilities.clock, stop);
    if (!code) return std::unexpected(code.error());

    auto user = facilities.service.exchange_code(*code, secrets->verifier, stop);
    if (!user) return std::unexpected(user.error());
    {
        // The lock is held only for the write; the new record starts with no synced settings and
        // zero times.
        auto guard = host.accounts().lock();
        host.accounts().save(
            guard, Account{std::move(user->token), std::move(user->name), std::move(user->email)});
    }
    // The pages learn of the sign-in before the synchronisation, which blocks on the network.
    host.announce_account();
    host.synchronise(stop);
    return Json(nullptr);
}

}  // namespace marlowen
