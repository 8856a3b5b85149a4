// The window manager's close (Alt+F4) on each of the program's windows: every window lives for
// the whole run, so a close only hides it, and each comes back the way it always does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDesktop, sleep, waitFor } from './harness.mjs';
import { chooseFromTrayMenu } from './tray.mjs';

const { desktop, home, launch } = useDesktop();

// Far from the terminal, the tray and the card: the bare desktop.
const BACKGROUND = { x: 1150, y: 250 };

async function closeFocused(app, role) {
  await waitFor(() => app.isFocused(role), `the ${role} window to have the focus`, 10000);
  // The window manager learns of a new focus a moment after the X server: a press sent in that
  // moment closes nothing, as it would for a user who pressed that quickly. Such a press is
  // sent again; a close that hides nothing at all still fails.
  await sleep(300);
  await desktop.x('xdotool', 'key', 'alt+F4');
  if (
    !(await app.waitMapped(role, false, 5000).then(
      () => true,
      () => false,
    ))
  ) {
    await desktop.x('xdotool', 'key', 'alt+F4');
    await app.waitMapped(role, false, 10000);
  }
  assert.equal(app.process.exitCode, null, `closing the ${role} window does not end the program`);
}

test(
  'Alt+F4 hides the welcome window, the popup and the card; each opens again as before',
  { timeout: 240000 },
  async () => {
    const app = await launch(home());
    await app.waitMapped('welcome');
    // Only what comes after start-up counts here: start-up is not this test's matter.
    const started = app.errorsSince();
    await closeFocused(app, 'welcome');

    // The popup: closed, then back from a second launch and from the tray.
    await app.launchAgain();
    await app.waitMapped('popup');
    await closeFocused(app, 'popup');
    await app.launchAgain();
    await app.waitMapped('popup');
    await closeFocused(app, 'popup');
    await chooseFromTrayMenu(desktop, app, 1); // "Open Marlowen"
    await app.waitMapped('popup');
    await waitFor(() => app.isFocused('popup'), 'the popup focused from the tray');
    await desktop.x('xdotool', 'key', 'Escape');
    await app.waitMapped('popup', false, 10000);

    // The card: the shortcut shows it, a second press hands it the keyboard, Alt+F4 closes it;
    // the shortcut then brings it back up, as a fresh card.
    const terminal = await desktop.terminal(['close me']);
    await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
    await waitFor(
      async () => (await desktop.x('xclip', '-o', '-selection', 'primary')) === '1730793600',
      'xclip to own PRIMARY',
    );
    await desktop.x('xdotool', 'mousemove', `${BACKGROUND.x}`, `${BACKGROUND.y}`);
    await desktop.activate(terminal);
    await desktop.x('xdotool', 'key', 'alt+shift+e');
    await app.waitMapped('card', true, 10000);
    await sleep(300);
    await desktop.x('xdotool', 'key', 'alt+shift+e');
    await closeFocused(app, 'card');

    await desktop.activate(terminal);
    await desktop.x('xdotool', 'key', 'alt+shift+e');
    await app.waitMapped('card', true, 10000);
    await sleep(300);
    assert.equal(await desktop.activeWindow(), terminal, 'the card came back without the focus');

    assert.doesNotMatch(app.errorsSince(started), /CRITICAL/);
    await app.stop();
  },
);
