// Selections made in another program, as a user makes them: a real terminal, a real mouse (XTest
// through xdotool), the real PRIMARY selection; the card window checked from outside.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { useDesktop, sleep, waitFor } from './harness.mjs';
import { cell, click, doubleClick, drag } from './pointer.mjs';

const { desktop, home: freshHome, launch: launchIn } = useDesktop();

const LINES = ['created 1730793600 ok', 'at 2024-11-05 16:00:00 started', 'hello world'];
// Far from the terminal, the tray and the card: the bare desktop.
const BACKGROUND = { x: 1150, y: 250 };

/** The program in a fresh home whose settings file holds `settings` (none when undefined). */
async function launch(settings) {
  const home = freshHome();
  if (settings !== undefined) {
    mkdirSync(home.configDir, { recursive: true });
    writeFileSync(home.settingsFile, JSON.stringify(settings));
  }
  return launchIn(home);
}

/** The card window stays hidden for a while after a gesture. */
async function staysHidden(app, ms = 1200) {
  await sleep(ms);
  assert.equal((await app.info('card')).mapped, false, 'the card window stays hidden');
}

/** A terminal, and the program after its pages have loaded (the welcome window is up). */
async function scene(settings) {
  const app = await launch(settings);
  await app.waitMapped('welcome');
  const terminal = await desktop.terminal(LINES);
  // The terminal's window is up before its shell has printed the lines.
  await sleep(700);
  return { app, terminal };
}

test('a double-click on an epoch shows the pill at the pointer without taking the focus; its click opens the card; a press elsewhere hides it', async () => {
  const { app, terminal } = await scene();
  const epoch = await cell(desktop, terminal, 0, 12);
  await doubleClick(desktop, epoch);

  const pill = await app.waitMapped('card', true, 10000);
  assert.ok(pill.w < 100 && pill.h < 100, `a small pill: ${JSON.stringify(pill)}`);
  // Beside the pointer: the pill's left edge 3 px left of it, its bottom edge just above it.
  assert.ok(Math.abs(pill.x - (epoch.x - 3)) <= 2, `pill x ${pill.x} vs pointer ${epoch.x}`);
  assert.ok(
    Math.abs(pill.y + pill.h - (epoch.y - 14)) <= 2,
    `pill bottom ${pill.y + pill.h} vs ${epoch.y}`,
  );
  assert.equal(await desktop.activeWindow(), terminal, 'the terminal keeps the focus');
  // Neither in the taskbar nor in the pager (nor, so, in the window switcher).
  const state = await desktop.prop(app.windows.card, '_NET_WM_STATE');
  assert.match(state, /_NET_WM_STATE_SKIP_TASKBAR/);
  assert.match(state, /_NET_WM_STATE_SKIP_PAGER/);

  await click(desktop, {
    x: pill.x + Math.round(pill.w / 2),
    y: pill.y + Math.round(pill.h / 2),
  });
  const card = await waitFor(async () => {
    const i = await app.info('card');
    return i.mapped && i.w > 250 && i.h > 150 ? i : undefined;
  }, 'the card window to grow to the card');
  assert.ok(card.w > pill.w && card.h > pill.h);
  assert.equal(await desktop.activeWindow(), terminal, 'the terminal still has the focus');

  await click(desktop, BACKGROUND);
  await app.waitMapped('card', false, 10000);
  await app.stop();
});

test('a drag across a date and time shows the pill; a click that selects nothing shows nothing', async () => {
  const { app, terminal } = await scene();
  await drag(desktop, await cell(desktop, terminal, 1, 3), await cell(desktop, terminal, 1, 22));
  await app.waitMapped('card', true, 10000);
  assert.equal(
    (await desktop.x('xclip', '-o', '-selection', 'primary')).trim(),
    '2024-11-05 16:00:00',
  );
  await click(desktop, BACKGROUND);
  await app.waitMapped('card', false, 10000);

  // PRIMARY still holds the date, but these gestures select nothing new.
  await doubleClick(desktop, BACKGROUND);
  await drag(
    desktop,
    { x: BACKGROUND.x, y: BACKGROUND.y },
    { x: BACKGROUND.x + 60, y: BACKGROUND.y + 40 },
  );
  await staysHidden(app);
  await app.stop();
});

test('a double-click on a word that is no timestamp shows nothing', async () => {
  const { app, terminal } = await scene();
  await doubleClick(desktop, await cell(desktop, terminal, 2, 2));
  await staysHidden(app);
  await app.stop();
});

test('Alt+Shift+E with a text in PRIMARY shows the card at once, without the pill', async () => {
  const { app } = await scene();
  // xclip stays behind as the owner of PRIMARY until the display ends.
  await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
  await waitFor(
    async () => (await desktop.x('xclip', '-o', '-selection', 'primary')) === '1730793600',
    'xclip to own PRIMARY',
  );
  await desktop.x(
    'xdotool',
    'mousemove',
    `${BACKGROUND.x}`,
    `${BACKGROUND.y}`,
    'key',
    'alt+shift+e',
  );
  const card = await waitFor(
    async () => {
      const i = await app.info('card');
      return i.mapped ? i : undefined;
    },
    'the card',
    10000,
  );
  assert.ok(card.w > 250 && card.h > 150, `the whole card: ${JSON.stringify(card)}`);
  await app.stop();
});

test('started with --card, the program shows the card for the selection already made once its page is ready', async () => {
  // The selection is made before the program runs; its pages load only after the capture.
  await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
  await waitFor(
    async () => (await desktop.x('xclip', '-o', '-selection', 'primary')) === '1730793600',
    'xclip to own PRIMARY',
  );
  await desktop.x('xdotool', 'mousemove', `${BACKGROUND.x}`, `${BACKGROUND.y}`);
  const app = await launchIn(freshHome(), ['--card']);
  const card = await app.waitMapped('card', true, 15000);
  assert.ok(card.w > 250 && card.h > 150, `the whole card: ${JSON.stringify(card)}`);
  await app.stop();
});

test('in a program named chromium a double-click shows nothing unless inBrowsers is on', async () => {
  const dir = freshHome();
  const browser = join(dir.root, 'chromium');
  copyFileSync('/usr/bin/xterm', browser);

  for (const inBrowsers of [false, true]) {
    // Not a first run, so no welcome window tells when the pages are up: give them time.
    const app = await launch({ inBrowsers });
    await sleep(2500);
    const terminal = await desktop.terminal(LINES, browser);
    await doubleClick(desktop, await cell(desktop, terminal, 0, 12));
    if (inBrowsers) {
      await app.waitMapped('card', true, 10000);
    } else {
      await staysHidden(app);
    }
    await app.stop();
  }
});

test('typing into the card takes the keyboard only while the card is open; afterwards the card leaves the focus alone again', async () => {
  const { app, terminal } = await scene();
  await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
  await waitFor(
    async () => (await desktop.x('xclip', '-o', '-selection', 'primary')) === '1730793600',
    'xclip to own PRIMARY',
  );
  const shortcut = async () => {
    await desktop.x('xdotool', 'mousemove', `${BACKGROUND.x}`, `${BACKGROUND.y}`);
    await desktop.x('xdotool', 'key', 'alt+shift+e');
    return app.waitMapped('card', true, 5000);
  };
  let card = await shortcut();
  assert.equal(await desktop.activeWindow(), terminal, 'shown without the focus');

  // The zone chip opens the picker, whose search field needs the keyboard.
  await click(desktop, { x: card.x + 74, y: card.y + 190 });
  await waitFor(
    async () => (await desktop.activeWindow()) === app.windows.card,
    'the card to take the keyboard',
  );
  await desktop.x('xdotool', 'key', 'Escape');
  await desktop.x('xdotool', 'key', 'Escape');
  await app.waitMapped('card', false, 5000);

  await desktop.activate(terminal);
  card = await shortcut();
  await sleep(300);
  assert.equal(await desktop.activeWindow(), terminal, 'shown again without the focus');
  await click(desktop, { x: card.x + card.w - 40, y: card.y + 36 }); // the card's own close button
  await app.waitMapped('card', false, 5000);
  assert.equal(await desktop.activeWindow(), terminal, 'a click on the card leaves the focus');
  await app.stop();
});
