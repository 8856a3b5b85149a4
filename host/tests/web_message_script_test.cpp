// The bridge script that the Windows program's pages run first, run here by Node over a stand-in
// for the web view's message channel: the pages' side of the calls, their ids and the events.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/web_message.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

// Runs the bridge script with a fake window whose postMessage records messages and whose message
// listener the harness calls by hand. It checks that the host object is frozen and cannot be
// replaced, that ids increase, and that replies settle only their own call while stray ids, late
// duplicates and non-object data are ignored. It also checks that oversized or cyclic arguments
// fail without posting, and that one listener throwing does not stop another. Any failed assert
// makes Node exit with an error, and the final line is printed only after every check has passed.
constexpr std::string_view kHarness = R"JS(
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const posted = [];
let receive = null;
const window = {
  chrome: {
    webview: {
      postMessage: (m) => posted.push(m),
      addEventListener: (type, f) => { if (type === 'message') receive = f; },
    },
  },
};
new Function('window', readFileSync(process.argv[2], 'utf8'))(window);
const host = window.__MARLOWEN__;
assert.equal(typeof host.invoke, 'function');
assert.equal(typeof host.listen, 'function');
assert.throws(() => { window.__MARLOWEN__ = null; }, TypeError, 'the host object is fixed');
assert.ok(Object.isFrozen(host));

const settle = (p) => p.then((ok) => ({ ok }), (err) => ({ err }));
const tick = () => new Promise((r) => setTimeout(r, 0));

// Calls carry increasing ids; replies settle their own call whatever their order.
const first = settle(host.invoke('version'));
const second = settle(host.invoke('place_card', { w: 40, h: 40, anchor: [1, 2, 3, 4] }));
const third = settle(host.invoke('hide_card', null));
assert.deepEqual(posted.map((m) => JSON.parse(m)), [
  { id: 1, cmd: 'version', args: {} },
  { id: 2, cmd: 'place_card', args: { w: 40, h: 40, anchor: [1, 2, 3, 4] } },
  { id: 3, cmd: 'hide_card', args: {} },
]);
receive({ data: { id: 3, ok: null } });
receive({ data: { id: 99, ok: 'stray' } });
receive({ data: { id: 1, err: 'refused' } });
receive({ data: { id: 1, ok: 'late duplicate' } });
receive({ data: { id: 2, ok: { placed: true } } });
receive({ data: 'not an object' });
assert.deepEqual(await first, { err: 'refused' });
assert.deepEqual(await second, { ok: { placed: true } });
assert.deepEqual(await third, { ok: null });

// What cannot be sent fails at once, and nothing is posted.
const before = posted.length;
const huge = await settle(host.invoke('write_clipboard', { text: 'x'.repeat(1048576) }));
const cyclic = {};
cyclic.self = cyclic;
const unsendable = await settle(host.invoke('set_settings', { value: cyclic }));
assert.match(huge.err, /too large/);
assert.match(unsendable.err, /cannot be sent/);
assert.equal(posted.length, before);

// Events reach the listeners of their name as { event, payload }; a failing listener does not
// keep the others from theirs.
const seen = [];
let thrown = 0;
process.on('uncaughtException', () => { thrown += 1; });
host.listen('settings', () => { throw new Error('listener failed'); });
host.listen('settings', (e) => seen.push(e));
const stop = host.listen('dismiss', (e) => seen.push(e));
stop();
receive({ data: { event: 'settings', payload: { zone: 'UTC' } } });
receive({ data: { event: 'dismiss', payload: null } });
receive({ data: { event: 'selection', payload: 1 } });
await tick();
assert.deepEqual(seen, [{ event: 'settings', payload: { zone: 'UTC' } }]);
assert.equal(thrown, 1);
console.log('bridge script: ok');
)JS";

// Node runs the web half's tests too, so it is on every machine that runs these.
TEST(BridgeScriptInNode, CallsRepliesAndEventsBehaveOnThePagesSide) {
    testing::TempDir dir;
    const auto script = dir.path() / "bridge.js";
    const auto harness = dir.path() / "harness.mjs";
    // The test runs the same text that web_message_bridge_script returns, not a copy of it.
    testing::write_bytes(script, web_message_bridge_script());
    testing::write_bytes(harness, kHarness);
    // The .mjs name lets Node run the harness as a module, so import and top-level await work.
    // Redirecting stderr into the pipe puts assertion messages into the output shown on failure.
    const std::string command = "node '" + harness.string() + "' '" + script.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 512> buffer{};
    // Each fgets call reads at most 511 characters, so longer lines come in pieces that are joined
    // here.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        output += buffer.data();
    }
    // pclose gives Node's wait status, which is zero only when it exited normally with code 0.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    // The marker line is required as well, so a harness that exits early without an error still
    // fails.
    EXPECT_NE(output.find("bridge script: ok"), std::string::npos) << output;
}

}  // namespace
}  // namespace marlowen
