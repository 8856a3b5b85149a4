/*
 * Provides a test fixture that builds a HostCore over a fake shell, desktop and clock, and over
 * recording wrappers of real files in a temporary folder. The constructor points the shell's data
 * folders into that folder. Tests can write files such as the account file before start() builds
 * the core. call and call_and_wait then run commands and turn a missing reply into a test failure.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

#include "app/host_core.hpp"
#include "support/fakes.hpp"
#include "support/system_files.hpp"
#include "support/temp_dir.hpp"

namespace marlowen::testing {

// 2023-11-14T22:13:20Z
inline constexpr std::chrono::milliseconds kStartTime{1'700'000'000'000};

// A core over the recording fakes and real files in a temporary folder.
class CoreTest : public ::testing::Test {
  protected:
    CoreTest() {
        // Both data folders sit under the temporary folder, so settings_file() and account_file()
        // resolve inside the test's own folder.
        shell.roaming = dir.path() / "config";
        shell.local = dir.path() / "data";
    }

    std::filesystem::path config_dir() const {
        return dir.path() / "config" / "dev.ostravel.marlowen";
    }
    std::filesystem::path settings_file() const { return config_dir() / "settings.json"; }
    std::filesystem::path account_file() const { return config_dir() / "account.json"; }

    HostCore& start() {
        // A second start() builds the new core before the assignment destroys the old one.
        core = std::make_unique<HostCore>(Platform{shell, desktop, files, clock}, bodies);
        return *core;
    }

    // A synchronous command: its reply must arrive before invoke returns.
    CommandResult call(std::string_view command, const Json& args = Json::object()) {
        std::optional<CommandResult> result;
        core->invoke(command, args, [&](CommandResult reply) { result = std::move(reply); });
        // No reply yet means the command replied from another thread or not at all; the test fails
        // and gets an error result instead of blocking.
        if (!result) {
            ADD_FAILURE() << command << " did not reply on the calling thread";
            return std::unexpected(std::string("no reply"));
        }
        return *result;
    }

    // A command that may reply from another thread.
    CommandResult call_and_wait(std::string_view command, const Json& args = Json::object()) {
        // The promise is shared with the callback, so a reply that arrives after the 10-second
        // wait has given up still has a live promise to set.
        auto promise = std::make_shared<std::promise<CommandResult>>();
        auto reply = promise->get_future();
        core->invoke(command, args,
                     [promise](CommandResult r) { promise->set_value(std::move(r)); });
        if (reply.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << command << " did not reply";
            return std::unexpected(std::string("no reply"));
        }
        return reply.get();
    }

    void sign_in_on_disk(std::uint64_t local_changed_at = 0) {
        // Writes a signed-in account. local_changed_at is written as given beside a synced_at of
        // 5, so tests can place it before or after that value.
        write_bytes(account_file(),
                    R"({"token":"secret-token","name":"Ada","email":"ada@example.com",)"
                    R"("synced_json":null,"synced_at":5,"local_changed_at":)" +
                        std::to_string(local_changed_at) + "}");
    }

    TempDir dir;
    FakeShell shell;
    FakeDesktop desktop;
    // disk is declared before files, which wraps it and so must be constructed after it.
    SystemFiles disk;
    RecordingFiles files{disk};
    FakeClock clock{std::chrono::system_clock::time_point(kStartTime)};
    AccountWork bodies;
    // Last, so that the core (and its threads) goes first.
    std::unique_ptr<HostCore> core;
};

}  // namespace marlowen::testing
