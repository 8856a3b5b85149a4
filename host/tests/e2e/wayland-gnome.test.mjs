// Under a Wayland session of GNOME (headless GNOME Shell): Mutter offers no data-control, and
// copies the session's PRIMARY selection into XWayland's, where the program watches it. The
// selection is made by the shell itself (through its test-only Eval): the same selection a
// native program's makes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep } from './harness.mjs';
import { GnomeDesktop, useSession } from './wayland.mjs';

const skip = GnomeDesktop.available ? false : 'needs root for a private mount namespace';
const { desktop, launch } = skip ? {} : useSession(makeHome, GnomeDesktop);

async function ready() {
  const app = await launch();
  await app.waitMapped('welcome');
  // The shell opens its overview once it has started, over every window.
  await desktop.eval("imports.ui.main.overview.hide(); ''");
  // Selections made while one of the program's own windows has the focus are the user's work
  // with the program: the welcome window goes, as a user would close it.
  await desktop.eval(
    "const w = global.display.focus_window; if (w) w.delete(global.get_current_time()); ''",
  );
  await app.waitMapped('welcome', false);
  await sleep(2000);
  return app;
}

test(
  'a new PRIMARY selection that settles shows the pill; a word shows nothing',
  { skip },
  async () => {
    const app = await ready();
    await desktop.selectPrimary('1730793600');
    const pill = await app.waitMapped('card', true, 5000);
    assert.ok(pill.w < 100 && pill.h < 100, `a small pill: ${JSON.stringify(pill)}`);
    // Mapped is not yet painted: the screenshot is to be looked at.
    await sleep(1500);
    await desktop.screenshot(join(tmpdir(), 'marlowen-gnome-pill.png'));
    await desktop.selectPrimary('hello');
    await app.waitMapped('card', false, 5000);
    await sleep(1500);
    assert.equal((await app.info('card')).mapped, false, 'the card window stays hidden');
  },
);

test('marlowen --card shows the card for the current selection', { skip }, async () => {
  const app = await ready();
  await desktop.selectPrimary('2024-11-05T08:00:00Z');
  const done = await app.card();
  assert.equal(done.code, 0, 'the second launch hands over and ends');
  await app.waitMapped('card', true, 5000);
  await sleep(500);
  const card = await app.info('card');
  assert.ok(card.w > 200 && card.h > 150, `the whole card: ${JSON.stringify(card)}`);
});
