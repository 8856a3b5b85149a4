// The desktop program as a user meets it: the real executable on a virtual desktop, checked from
// outside through window mapping, geometry, focus and files.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { standInBrowser } from './browser.mjs';
import { click, scrollToEnd } from './pointer.mjs';
import { chooseFromTrayMenu, trayIcon } from './tray.mjs';
import { resolve } from 'node:path';
import {
  useDesktop,
  readText,
  signIn,
  sleep,
  waitFor,
  withTimeout,
  PROGRAM,
  SCREEN,
} from './harness.mjs';

const { desktop, home: freshHome, launch } = useDesktop();
// The account service this build was made against (scripts/test-e2e): its account page is the
// one the pages link to.
const ACCOUNT_BASE = `https://127.0.0.1:${process.env.MARLOWEN_ACCOUNT_PORT}`;

/** A first start in a fresh home, once its pages have loaded (the welcome window is up). */
async function firstStart() {
  const home = freshHome();
  const app = await launch(home);
  await app.waitMapped('welcome');
  return { home, app };
}

async function workArea() {
  const text = await desktop.x('xprop', '-root', '_NET_WORKAREA');
  const [x, y, w, h] = text
    .split('=')[1]
    .split(',')
    .map((n) => Number(n.trim()));
  return { x, y, w, h };
}

function centredIn(info, area) {
  const cx = info.x + info.w / 2;
  const cy = info.y + info.h / 2;
  return Math.abs(cx - (area.x + area.w / 2)) <= 2 && Math.abs(cy - (area.y + area.h / 2)) <= 2;
}

test(
  'first start writes empty settings and shows the welcome window focused; the next start shows nothing',
  { timeout: 180000 },
  async () => {
    const home = freshHome();
    const app = await launch(home);
    const welcome = await app.waitMapped('welcome');
    assert.equal(readText(home.settingsFile), '{}');
    await waitFor(() => app.isFocused('welcome'), 'the welcome window to have the focus');
    assert.deepEqual([welcome.w, welcome.h], [640, 700]);
    const log = readText(`${home.XDG_DATA_HOME}/dev.ostravel.marlowen/logs/marlowen.log`);
    assert.match(log, /^\d+ start 0\.1\.2 trusted=true\n$/);

    await chooseFromTrayMenu(desktop, app, 4); // "Quit Marlowen": the keys pass over the separator
    const ended = await withTimeout(app.process.exited, 10000, 'the program to end');
    assert.deepEqual(ended, { code: 0, signal: null });

    const again = await launch(home);
    await sleep(1500);
    for (const role of ['card', 'popup', 'welcome']) {
      assert.equal((await again.info(role)).mapped, false, `${role} stays hidden`);
    }
    assert.equal(readText(home.settingsFile), '{}');
    await again.stop();
  },
);

test(
  'a second launch ends at once and brings up the popup centred and focused; it hides when another window takes the focus',
  { timeout: 180000 },
  async () => {
    const { app } = await firstStart();
    const terminal = await desktop.terminal(['hello']);

    const started = Date.now();
    const second = await app.launchAgain();
    assert.deepEqual(second, { code: 0, signal: null });
    assert.ok(Date.now() - started < 5000, 'the second launch ends at once');

    const popup = await app.waitMapped('popup');
    assert.deepEqual([popup.w, popup.h], [380, 600]);
    assert.ok(centredIn(popup, await workArea()), `popup centred: ${JSON.stringify(popup)}`);
    await waitFor(() => app.isFocused('popup'), 'the popup to have the focus');

    await desktop.activate(terminal);
    await app.waitMapped('popup', false);
    assert.equal(await app.isFocused('popup'), false);
    await app.stop();
  },
);

test(
  'the welcome window closes to hidden and comes back from the tray; the tray opens the settings view centred',
  { timeout: 180000 },
  async () => {
    const { app } = await firstStart();
    await waitFor(() => app.isFocused('welcome'), 'the welcome window to have the focus');
    // The window manager's close, as the title bar's close button asks for it.
    await desktop.x('xdotool', 'key', 'alt+F4');
    await app.waitMapped('welcome', false);
    assert.equal(app.process.exitCode, null, 'closing the welcome window does not end the program');

    await chooseFromTrayMenu(desktop, app, 3); // "Getting started"
    await app.waitMapped('welcome');
    await waitFor(() => app.isFocused('welcome'), 'the welcome window to have the focus again');

    await chooseFromTrayMenu(desktop, app, 2); // "Settings…"
    const popup = await app.waitMapped('popup');
    assert.ok(centredIn(popup, await workArea()), `popup centred: ${JSON.stringify(popup)}`);
    await app.stop();
  },
);

test(
  'a left click on the tray icon opens the popup above it, and a second click hides it',
  { timeout: 180000 },
  async () => {
    const { app } = await firstStart();
    const icon = await waitFor(() => trayIcon(desktop, app), 'the tray icon');

    await click(desktop, { x: icon.x + icon.w / 2, y: icon.y + icon.h / 2 });
    const popup = await app.waitMapped('popup');
    // Above the icon (it sits in the lower half of the screen), centred on it, 8 px from the left
    // edge at least; the popup's own size is 380 x 600.
    // The window manager keeps a window inside the screen, so it may move the popup left.
    const expectedX = Math.min(Math.max(Math.round(icon.x + icon.w / 2 - 190), 8), SCREEN.w - 380);
    assert.ok(Math.abs(popup.x - expectedX) <= 1, `x ${popup.x} vs ${expectedX}`);
    assert.ok(Math.abs(popup.y - (icon.y - 600 - 6)) <= 1, `y ${popup.y} vs ${icon.y - 606}`);

    await click(desktop, { x: icon.x + icon.w / 2, y: icon.y + icon.h / 2 });
    await app.waitMapped('popup', false);
    await app.stop();
  },
);

test('a copy in the converter puts the text on the clipboard', { timeout: 180000 }, async () => {
  const home = freshHome();
  const app = await launch(home);
  await app.waitMapped('welcome');
  await app.launchAgain();
  const popup = await app.waitMapped('popup');
  await waitFor(() => app.isFocused('popup'), 'the popup to have the focus');
  // The page puts the keyboard into its field once it is shown.
  await sleep(800);
  await desktop.x('xdotool', 'type', '--delay', '30', '1730793600');
  await sleep(500);
  // The "Milliseconds" row of the reading.
  await click(desktop, { x: popup.x + 110, y: popup.y + 427 });
  await waitFor(
    async () => (await desktop.x('xclip', '-o', '-selection', 'clipboard')) === '1730793600000',
    'the milliseconds on the clipboard',
  );
  await app.stop();
});

test(
  'the settings view turns start at login on and off, and its account link opens the browser',
  { timeout: 180000 },
  async () => {
    const home = freshHome();
    const opened = standInBrowser(home);
    // Signed in, so that the view shows the account's "Manage" link.
    signIn(home);
    const app = await launch(home);
    await chooseFromTrayMenu(desktop, app, 2); // "Settings…"
    const popup = await app.waitMapped('popup');
    // The view redraws itself after each change: scroll to its end before every click.
    const toEnd = async () => {
      await scrollToEnd(desktop, { x: popup.x + 190, y: popup.y + 300 });
      await sleep(300);
    };
    await sleep(300);
    await toEnd();
    await click(desktop, { x: popup.x + 82, y: popup.y + 290 }); // "Open at login": On
    const entry = await waitFor(() => readText(home.autostartFile), 'the autostart entry');
    // The command users type, which hands over to the program, not the program's private place.
    assert.ok(entry.split('\n').includes(`Exec="${resolve(PROGRAM)}"`), entry);
    assert.match(entry, /^Name=Marlowen$/m);
    await toEnd();
    await click(desktop, { x: popup.x + 40, y: popup.y + 290 }); // Off
    await waitFor(() => readText(home.autostartFile) === undefined, 'the entry to be removed');

    await toEnd();
    await click(desktop, { x: popup.x + 122, y: popup.y + 520 }); // "Manage on ostravel.dev"
    const asked = await waitFor(() => readText(opened), 'the browser to be asked');
    assert.equal(asked, `${ACCOUNT_BASE}/account/marlowen\n`);
    await app.stop();
  },
);
