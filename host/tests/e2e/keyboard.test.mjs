// The program from the keyboard alone, as a user without a mouse meets it: the popup's buttons in
// Tab order, Escape that hides it, and the card that takes the keyboard on a second shortcut
// press and gives it back to the program the user came from.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDesktop, sleep, waitFor } from './harness.mjs';

const { desktop, home, launch } = useDesktop();

// Far from the terminal, the tray and the card: the bare desktop.
const BACKGROUND = { x: 1150, y: 250 };

const clipboard = () => desktop.x('xclip', '-o', '-selection', 'clipboard');

/** The desktop's windows from the bottom of the stack to its top, as xdotool names them. */
async function stackingOrder() {
  const text = await desktop.x('xprop', '-root', '_NET_CLIENT_LIST_STACKING');
  return (text.split('#')[1] ?? '').split(',').map((id) => String(Number(id.trim())));
}

async function keys(...names) {
  await desktop.x('xdotool', 'key', '--delay', '80', ...names);
}

test(
  'popup: Shift+Tab from the field reaches the clock buttons, Enter copies, Escape hides',
  { timeout: 180000 },
  async () => {
    const app = await launch(home());
    await app.waitMapped('welcome');
    await app.launchAgain();
    await app.waitMapped('popup');
    await waitFor(() => app.isFocused('popup'), 'the popup to have the focus');
    // The page puts the keyboard into its field once it is shown.
    await sleep(800);
    // The clock row comes right before the field: milliseconds, then seconds.
    await keys('shift+Tab', 'Return');
    await waitFor(async () => /^\d{13}$/.test(await clipboard()), 'the milliseconds copied');
    await keys('shift+Tab', 'Return');
    await waitFor(async () => /^\d{10}$/.test(await clipboard()), 'the seconds copied');
    await keys('Escape');
    await app.waitMapped('popup', false, 5000);
    await app.stop();
  },
);

test(
  'the shortcut pressed twice gives the card the keyboard; Escape gives it back to the terminal',
  { timeout: 180000 },
  async () => {
    const app = await launch(home());
    await app.waitMapped('welcome');
    // The terminal keeps the keyboard under another window, as it does when the focus follows the
    // pointer or a window comes up without taking the focus. A window manager hands the keyboard of
    // a window that goes to one of its own choosing (xfwm4: the top-most), so only the program
    // itself can give it back to the terminal.
    const terminal = await desktop.terminal(['keyboard only']);
    const above = await desktop.terminal(['on top']);
    await sleep(700);
    await desktop.x('xdotool', 'windowfocus', '--sync', terminal);
    await waitFor(async () => (await desktop.activeWindow()) === terminal, 'the terminal focused');
    const stacking = await stackingOrder();
    assert.ok(
      stacking.indexOf(above) > stacking.indexOf(terminal),
      `the other window lies above the terminal: ${stacking.join(' ')}`,
    );
    // xclip stays behind as the owner of PRIMARY until the display ends.
    await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
    await waitFor(
      async () => (await desktop.x('xclip', '-o', '-selection', 'primary')) === '1730793600',
      'xclip to own PRIMARY',
    );
    await desktop.x('xdotool', 'mousemove', `${BACKGROUND.x}`, `${BACKGROUND.y}`);

    await keys('alt+shift+e');
    await app.waitMapped('card', true, 5000);
    await sleep(300);
    assert.equal(await desktop.activeWindow(), terminal, 'the first press leaves the focus alone');

    await keys('alt+shift+e');
    await waitFor(() => app.isFocused('card'), 'the card to take the keyboard', 5000);
    // The keyboard starts on the first copy row (Unix seconds): Tab moves to the milliseconds.
    await sleep(300);
    await keys('Tab', 'Return');
    await waitFor(async () => (await clipboard()) === '1730793600000', 'the milliseconds copied');
    assert.equal((await app.info('card')).mapped, true, 'a copy leaves the card up');

    await keys('Escape');
    await app.waitMapped('card', false, 5000);
    await waitFor(
      async () => (await desktop.activeWindow()) === terminal,
      'the terminal to have the keyboard again',
      5000,
    );
    await app.stop();
  },
);
