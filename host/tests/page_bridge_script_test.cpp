// The bridge script that every page runs first, run here by Node over stand-ins for both web
// views' message channels: the pages' side of the calls, their ids, the replies and the events.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/account_origin.hpp"
#include "app/page_bridge.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

constexpr std::string_view kHarness = R"JS(
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const [, , scriptFile, kind, accountBase] = process.argv;
// What the page posted, and how the stand-in channel hands the host's messages to the page: a
// reply to the i-th posted call, and any other message (events, stray replies).
const posted = [];
let answer;
let toPage;
const window = {};
if (kind === 'webview') {
  let receive = null;
  window.chrome = {
    webview: {
      postMessage: (m) => posted.push({ m }),
      addEventListener: (type, f) => { if (type === 'message') receive = f; },
    },
  };
  answer = (i, reply) => receive({ data: reply });
  toPage = (message) => receive({ data: message });
} else {
  window.webkit = {
    messageHandlers: {
      marlowen: {
        postMessage: (m) => new Promise((resolve, reject) => posted.push({ m, resolve, reject })),
      },
    },
  };
  answer = (i, reply) => posted[i].resolve(JSON.stringify(reply));
  toPage = (message) => window.__MARLOWEN_DELIVER__(JSON.stringify(message));
}
// The page loaded once before: its document counted from a start of its own.
const earlier = { chrome: { webview: { postMessage: (m) => (earlier.posted = m), addEventListener() {} } } };
new Function('window', readFileSync(scriptFile, 'utf8'))(earlier);
earlier.__MARLOWEN__.invoke('version');
const earlierId = JSON.parse(earlier.posted).id;
new Function('window', readFileSync(scriptFile, 'utf8'))(window);
const host = window.__MARLOWEN__;
assert.equal(typeof host.invoke, 'function');
assert.equal(typeof host.listen, 'function');
assert.throws(() => { window.__MARLOWEN__ = null; }, TypeError, 'the host object is fixed');
assert.ok(Object.isFrozen(host));
assert.equal(window.__MARLOWEN_ACCOUNT_BASE__, accountBase);
assert.throws(() => { window.__MARLOWEN_ACCOUNT_BASE__ = 'https://evil.example'; }, TypeError);

const settle = (p) => p.then((ok) => ({ ok }), (err) => ({ err }));
const tick = () => new Promise((r) => setTimeout(r, 0));

// Calls carry increasing ids from a start of the document's own; replies settle their own call
// whatever their order.
const first = settle(host.invoke('version'));
const second = settle(host.invoke('place_card', { w: 40, h: 40, anchor: [1, 2, 3, 4] }));
const third = settle(host.invoke('hide_card', null));
const id = JSON.parse(posted[0].m).id;
assert.ok(Number.isSafeInteger(id + 1048576) && id >= 1, `first id ${id}`);
assert.deepEqual(posted.map((p) => JSON.parse(p.m)), [
  { id, cmd: 'version', args: {} },
  { id: id + 1, cmd: 'place_card', args: { w: 40, h: 40, anchor: [1, 2, 3, 4] } },
  { id: id + 2, cmd: 'hide_card', args: {} },
]);
// A late reply to the earlier document's call answers none of this one's.
toPage({ id: earlierId, ok: 'for the earlier document' });
// WebKit hands a reply over a turn later than the channel gives it: wait a turn after each.
answer(2, { id: id + 2, ok: null });
await tick();
toPage({ id: id + 99, ok: 'stray' });
answer(0, { id, err: 'refused' });
await tick();
toPage({ id, ok: 'late duplicate' });
answer(1, { id: id + 1, ok: { placed: true } });
await tick();
toPage('not an object');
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

if (kind === 'webkit') {
  // A channel that answers every message: an answer that is no reply to the call, or a channel
  // that fails, still settles it.
  const refused = settle(host.invoke('version'));
  posted.at(-1).resolve(JSON.stringify({ err: 'malformed command' }));
  assert.deepEqual(await refused, { err: 'the host refused the call' });
  const lost = settle(host.invoke('version'));
  posted.at(-1).reject(new Error('gone'));
  assert.deepEqual(await lost, { err: 'the host cannot be reached' });
}

// Events reach the listeners of their name as { event, payload }; a failing listener does not
// keep the others from theirs. Those that came before the page listened wait for it, in order,
// until a turn after its first listener; from then on an event nobody listens for is dropped.
const seen = [];
let thrown = 0;
process.on('uncaughtException', () => { thrown += 1; });
toPage({ event: 'settings', payload: { early: true } });
toPage({ event: 'account', payload: 1 });
host.listen('settings', () => { throw new Error('listener failed'); });
host.listen('settings', (e) => seen.push(e));
host.listen('selection', (e) => seen.push(e));
const stop = host.listen('dismiss', (e) => seen.push(e));
stop();
toPage({ event: 'selection', payload: 1 });
assert.deepEqual(seen, [], 'the waiting events go a turn later');
await tick();
assert.deepEqual(seen, [
  { event: 'settings', payload: { early: true } },
  { event: 'selection', payload: 1 },
]);
seen.length = 0;
toPage({ event: 'settings', payload: { zone: 'UTC' } });
toPage({ event: 'dismiss', payload: null });
toPage({ event: 'account', payload: 2 });
assert.deepEqual(seen, [{ event: 'settings', payload: { zone: 'UTC' } }]);
await tick();
assert.equal(thrown, 2);
console.log('bridge script: ok');
)JS";

// popen runs the command through the shell. fgets reads at most 511 characters at a time, so a
// longer line arrives in pieces that are simply joined.
std::string run_node(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot start node";
    std::string output;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        output += buffer.data();
    }
    // A non-zero exit status appends a marker, so the output can never equal the expected single
    // line even if that line was printed.
    if (pclose(pipe) != 0) output += "\n(node failed)";
    return output;
}

// Node runs the web half's tests too, so it is on every machine that runs these.
TEST(BridgeScriptInNode, CallsRepliesAndEventsBehaveAlikeOverEitherWebView) {
    testing::TempDir dir;
    const auto script = dir.path() / "bridge.js";
    // The .mjs extension makes Node treat the harness as a module, which its import statements and
    // top-level await require.
    const auto harness = dir.path() / "harness.mjs";
    testing::write_bytes(script, bridge_script());
    testing::write_bytes(harness, kHarness);
    for (const std::string kind : {"webview", "webkit"}) {
        // The paths and the account origin are single-quoted for the shell, and stderr is merged
        // in, so any Node error text appears in the failure message. Each kind runs in its own
        // Node process.
        const std::string output =
            run_node("node '" + harness.string() + "' '" + script.string() + "' " + kind + " '" +
                     std::string(account_origin()) + "' 2>&1");
        EXPECT_EQ(output, "bridge script: ok\n") << kind << ": " << output;
    }
}

}  // namespace
}  // namespace marlowen
