// The program after a quiet period, as a user meets it after a few idle minutes: its web and
// network processes have ended, a word selected brings none back, and a timestamp, the shortcut,
// the tray and a second launch are served as before, with the settings the user had. The quiet
// period is shortened to seconds through the environment.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { useDesktop, sleep, waitFor, readText } from './harness.mjs';
import { cell, click, doubleClick } from './pointer.mjs';
import { webProcesses } from './processes.mjs';

const { desktop, home: freshHome, launch: launchIn } = useDesktop();

const QUIET_SECONDS = 3;
const LINES = ['created 1730793600 ok', 'hello world'];
// Far from the terminal, the tray and the card: the bare desktop.
const BACKGROUND = { x: 1150, y: 250 };

const running = (app) => webProcesses(app.process.pid).length;

/** The card window grown from the pill to the whole card. */
function wholeCard(app, what, ms) {
  return waitFor(
    async () => {
      const i = await app.info('card');
      return i.mapped && i.w > 250 && i.h > 150 ? i : undefined;
    },
    what,
    ms,
  );
}

/** Waits until the pages are made (their web process runs) and then until they are let go. */
async function quietPeriodPassed(app) {
  await waitFor(
    () => running(app) === 0 || undefined,
    "the web engine's processes to end after the quiet period",
    (QUIET_SECONDS + 20) * 1000,
  );
}

async function scene(settings) {
  desktop.env.MARLOWEN_IDLE_AFTER = String(QUIET_SECONDS);
  const home = freshHome();
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify(settings));
  const app = await launchIn(home);
  const terminal = await desktop.terminal(LINES);
  // The terminal's window is up before its shell has printed the lines.
  await sleep(700);
  await waitFor(() => running(app) > 0 || undefined, 'the pages to be made');
  return { app, terminal, home };
}

test(
  'after the quiet period the web processes end; a word brings none back; an epoch shows the pill and its card; the shortcut shows the card',
  { timeout: 240000 },
  async () => {
    const { app, terminal } = await scene({});
    await quietPeriodPassed(app);

    await doubleClick(desktop, await cell(desktop, terminal, 1, 2));
    await sleep(2500);
    assert.equal((await app.info('card')).mapped, false, 'a word shows nothing');
    assert.equal(running(app), 0, 'a word brings no web process back');

    const epoch = await cell(desktop, terminal, 0, 12);
    await doubleClick(desktop, epoch);
    const pill = await app.waitMapped('card', true, 15000);
    assert.ok(pill.w < 100 && pill.h < 100, `a small pill: ${JSON.stringify(pill)}`);
    assert.equal(await desktop.activeWindow(), terminal, 'the terminal keeps the focus');
    await click(desktop, {
      x: pill.x + Math.round(pill.w / 2),
      y: pill.y + Math.round(pill.h / 2),
    });
    await wholeCard(app, 'the pill to open the card', 30000);
    await click(desktop, BACKGROUND);
    await app.waitMapped('card', false, 10000);

    // Again quiet; the epoch is still the selection the shortcut reads.
    await quietPeriodPassed(app);
    await desktop.x('xdotool', 'key', 'alt+shift+e');
    await wholeCard(app, 'the shortcut to show the card', 15000);
    await desktop.x('xdotool', 'key', 'Escape');
    await app.stop();
  },
);

test(
  'after the quiet period the settings hold: an instant trigger opens the card, and the popup converts as before',
  { timeout: 240000 },
  async () => {
    const settings = { trigger: 'instant', zone: 'Asia/Kolkata' };
    const { app, terminal, home } = await scene(settings);
    await quietPeriodPassed(app);

    // The instant trigger skips the pill: the whole card comes at once.
    await doubleClick(desktop, await cell(desktop, terminal, 0, 12));
    await wholeCard(app, 'the card, without a pill', 15000);
    await click(desktop, BACKGROUND);
    await app.waitMapped('card', false, 10000);
    await quietPeriodPassed(app);

    await app.launchAgain();
    const popup = await app.waitMapped('popup', true, 15000);
    await waitFor(() => app.isFocused('popup'), 'the popup to have the focus');
    // The page puts the keyboard into its field once it is shown.
    await sleep(800);
    await desktop.x('xdotool', 'type', '--delay', '30', '1730793600');
    await sleep(500);
    // The "ISO 8601 +05:30" row of the reading, below the home zone's own row: the zone held.
    await click(desktop, { x: popup.x + 160, y: popup.y + 531 });
    await waitFor(
      async () =>
        (await desktop.x('xclip', '-o', '-selection', 'clipboard')) === '2024-11-05T13:30:00+05:30',
      'the time in the home zone on the clipboard',
    );
    assert.deepEqual(JSON.parse(readText(home.settingsFile)), settings, 'the settings file holds');
    await app.stop();
  },
);
