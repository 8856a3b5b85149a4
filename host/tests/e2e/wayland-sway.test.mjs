// Under a Wayland session (headless Sway), beside the steps every desktop runs
// (wayland-desktops.test.mjs): real double-clicks in native terminals, the selection held before
// the program started, and the browser rule, which reads the focused program from Sway's IPC.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep } from './harness.mjs';
import { assertCardCommand, assertPillAt, useSession } from './wayland.mjs';

const { desktop, launch } = useSession(makeHome);

const LINES = ['created 1730793600 ok', 'hello world'];

/** The program with its pages loaded, and a native terminal with the focus. */
async function scene(settings, terminalName = 'foot') {
  const app = await launch(settings);
  // Only a first run (no settings file) shows the welcome window once its page is loaded;
  // otherwise the card's page is given the time a loaded machine takes to load it.
  // The card's page may still be starting when the welcome page shows: give it a moment.
  if (settings === undefined) await app.waitMapped('welcome');
  await sleep(settings === undefined ? 2000 : 6000);
  const terminal = await desktop.foot(LINES, terminalName);
  return { app, terminal };
}

async function staysHidden(app, ms = 1500) {
  await sleep(ms);
  assert.equal((await app.info('card')).mapped, false, 'the card window stays hidden');
}

/** Where the pill's pointer stands in for Sway's: inside the window's content corner. */
async function expectedPoint(terminal) {
  terminal = (await desktop.windows()).find((w) => w.app_id === terminal.app_id);
  const x = terminal.rect.x + terminal.window_rect.x + 8;
  const y = terminal.rect.y + terminal.window_rect.y + 8 + 18;
  return { x, y };
}

/** A real double-click on an epoch in a new native terminal: foot's own selection, and the pill
 * at the terminal's corner. Resolves with the terminal. */
async function doubleClickEpoch(app) {
  // The epoch begins the line: a double-click a little right of the content's edge lands on it
  // whatever the font's width.
  const terminal = await desktop.foot(['1730793600 created ok']);
  await sleep(700);
  const corner = await expectedPoint(terminal);
  await desktop.doubleClick({ x: corner.x + 12, y: corner.y - 18 });
  const pill = await app.waitMapped('card', true, 15000);
  assert.equal(await desktop.as('wl-paste', '--primary', '--no-newline'), '1730793600');
  assertPillAt(pill, corner);
  return terminal;
}

test('a double-click on an epoch in a native terminal, with a pointer the compositor moves, shows the pill', async () => {
  // Not a first run: the welcome window would stand over the terminal.
  const app = await launch({});
  const terminal = await doubleClickEpoch(app);
  assert.equal(await desktop.activeWindow(), terminal.app_id, 'the terminal keeps the focus');
  // Mapped is not yet painted: the screenshot is to be looked at.
  await sleep(1000);
  assert.ok((await app.info('card')).mapped, 'the pill stays');
  await desktop.screenshot(join(tmpdir(), 'marlowen-sway-double-click.png'));
});

// The card's window is unmanaged here: after it stood as the card, the pill it becomes must stand
// where it is placed (at the terminal), not where the card stood.
test('after the card was shown, a later pill in the same terminal stands at the terminal', async () => {
  const app = await launch({});
  const terminal = await doubleClickEpoch(app);
  const corner = await expectedPoint(terminal);
  const card = await assertCardCommand(app);
  // The hand goes over the card and back into the terminal.
  await desktop.move({ x: card.x + 40, y: card.y + 40 });
  await sleep(300);
  await desktop.move({ x: corner.x + 12, y: corner.y - 18 });
  await sleep(300);
  await desktop.selectPrimary('hello');
  await app.waitMapped('card', false, 5000);
  await desktop.doubleClick({ x: corner.x + 12, y: corner.y - 18 });
  const pill = await app.waitMapped('card', true, 15000);
  assertPillAt(pill, corner);
});

test('the selection the desktop held before the program started never shows a pill', async () => {
  await desktop.selectPrimary('1730793600');
  const app = await launch();
  await app.waitMapped('welcome');
  await staysHidden(app);
});

test('a browser-named program is left alone unless inBrowsers is on', async () => {
  const { app } = await scene(undefined, 'chromium');
  await desktop.selectPrimary('1730793601');
  await staysHidden(app);
  await app.stop();

  const allowed = await scene({ inBrowsers: true }, 'chromium');
  await desktop.selectPrimary('1730793602');
  await allowed.app.waitMapped('card', true, 5000);
});

// Last: the output's scale stays with the session.
test('at scale 2 the double-click shows the pill at the terminal, in logical pixels', async () => {
  await desktop.as('swaymsg', 'output', 'HEADLESS-1', 'scale', '2');
  await doubleClickEpoch(await launch({}));
  await sleep(1000);
  await desktop.screenshot(join(tmpdir(), 'marlowen-sway-scale-2.png'));
});
