#pragma once

// What the account work needs from the application it serves: its settings, a way to lay
// synchronised settings over them, and a voice to tell the pages that the account changed.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

#include "base/command_result.hpp"
#include "base/json.hpp"

namespace marlowen {

class AccountStore;
class Clock;

class AccountHost {
  public:
    virtual ~AccountHost() = default;

    virtual AccountStore& accounts() = 0;
    virtual Clock& clock() = 0;

    // The settings as they stand, with the generation they were stored at.
    struct SettingsSnapshot {
        Json value;
        std::uint64_t generation;
    };
    virtual SettingsSnapshot settings_snapshot() = 0;
    virtual std::uint64_t settings_generation() = 0;
    // Stores, saves and broadcasts `merged` only while the settings are still those of
    // `seen_generation`; the generation it was stored at, or nothing when a newer change won.
    virtual std::optional<std::uint64_t> apply_synced_settings(const Json& merged,
                                                               std::uint64_t seen_generation) = 0;
    // Sends the account's status to every page.
    virtual void announce_account() = 0;
    // In the default browser; false when it could not be opened.
    virtual bool open_url(std::string_view url) = 0;
    // One synchronisation with the account service, on the calling thread.
    virtual void synchronise(std::stop_token stop) = 0;
};

// The account work: sign-in, sign-out and synchronisation. They block on the network, so the
// application runs them on worker threads, never on the main thread; they watch the stop token.
struct AccountWork {
    std::function<CommandResult(AccountHost&, std::stop_token)> sign_in;
    std::function<CommandResult(AccountHost&, std::stop_token)> sign_out;
    std::function<void(AccountHost&, std::stop_token)> synchronise;
};

}  // namespace marlowen
