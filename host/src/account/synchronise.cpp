/*
 * Runs one settings synchronisation under the account lock, and signs out. is_dirty decides
 * whether the local settings must be sent; otherwise the service's copy, when it has one, wins.
 * merge_settings lays the chosen settings over the local ones, same_json decides whether the
 * result must be applied, and the synced text and times are saved before the lock is released.
 */
#include "account/synchronise.hpp"

#include <algorithm>

#include "account/account_host.hpp"
#include "account/account_service.hpp"
#include "account/account_store.hpp"
#include "base/clock.hpp"

namespace marlowen {

bool is_dirty(const Account& account, std::string_view local_text) {
    // synced_at 0 means never synchronised, so a first run is never dirty and takes the service's
    // settings when it holds any.
    return account.synced_at != 0 && account.synced_json != local_text &&
           account.local_changed_at > account.synced_at;
}

Json merge_settings(const Json& local, const Json& chosen) {
    Json merged = local;
    if (local.is_object() && chosen.is_object()) {
        // Members found only locally survive; members in chosen replace their local namesakes.
        for (const auto& [name, value] : chosen.items()) merged[name] = value;
    }
    return merged;
}

bool same_json(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        // Keeps 1 and 1.0 apart, so a value changing between integer and fraction still counts as
        // a difference.
        if (a.is_number_float() != b.is_number_float()) return false;
        // Integers of either signedness compare by value through the library.
        return a == b;
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        return std::ranges::equal(a, b,
                                  [](const Json& x, const Json& y) { return same_json(x, y); });
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (const auto& [name, value] : a.items()) {
            const auto other = b.find(name);
            if (other == b.end() || !same_json(value, *other)) return false;
        }
        return true;
    }
    return a == b;
}

void synchronise(AccountHost& host, AccountService& service, std::stop_token stop) {
    AccountStore& accounts = host.accounts();
    auto guard = accounts.lock();
    auto account = accounts.load_for_update(guard);
    if (!account) return;

    const auto local = host.settings_snapshot();
    const std::string local_text = to_compact_json(local.value);
    // Judged before the network calls, from the settings as they stand now.
    const bool dirty = is_dirty(*account, local_text);

    const auto remote = service.fetch_settings(account->token, stop);
    if (!remote) {
        // Only a rejected token clears the account, announced once the lock is released; any other
        // failure saves nothing.
        if (remote.error() == FetchFailure::Unauthorised) {
            accounts.save(guard, std::nullopt);
            guard.unlock();
            host.announce_account();
        }
        return;
    }

    Json chosen;
    // With no remote settings, even a clean account uploads its local ones; the service's answer
    // becomes the chosen settings.
    if (!dirty && !remote->is_null()) {
        chosen = *remote;
    } else {
        auto stored = service.put_settings(account->token, local.value, stop);
        if (!stored) return;
        chosen = std::move(*stored);
    }

    const Json merged = merge_settings(local.value, chosen);
    account->synced_json = to_compact_json(merged);
    account->synced_at = unix_millis(host.clock().now());
    std::optional<std::uint64_t> settled = local.generation;
    // A result equal to the local settings is not applied, so their generation stays put.
    if (!same_json(merged, local.value)) {
        settled = host.apply_synced_settings(merged, local.generation);
    }
    // A change the user made while this run was on the network has not reached the service.
    // Its own run must find it newer than this record, or the service's settings would be laid
    // over it; the change time alone may not say so, since it can predate this record.
    if (!settled || host.settings_generation() != *settled) {
        // With synced_at 1000 and local_changed_at 990 this gives 1001, so the next is_dirty sees
        // a change newer than this record.
        account->local_changed_at = std::max(account->local_changed_at, account->synced_at + 1);
    }
    accounts.save(guard, account);
}

void sign_out(AccountHost& host, AccountService& service, std::stop_token stop) {
    AccountStore& accounts = host.accounts();
    // The logout outcome is ignored; the account is cleared regardless.
    if (const auto account = accounts.load()) service.logout(account->token, stop);
    {
        auto guard = accounts.lock();
        accounts.save(guard, std::nullopt);
    }
    host.announce_account();
}

}  // namespace marlowen
