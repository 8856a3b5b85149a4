// Under a Wayland session of GNOME (headless GNOME Shell) without the program's Shell extension
// (with it, wayland-desktops.test.mjs): Mutter offers no data-control, and copies the session's
// PRIMARY selection into XWayland's, where the program watches it. The selection is made by the
// shell itself (through its test-only Eval): the same selection a native program's makes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep } from './harness.mjs';
import { GnomeDesktop, useSession, waitCard } from './wayland.mjs';

const WELCOME_TITLE = 'Welcome to Marlowen';

const skip = GnomeDesktop.available ? false : 'needs root for a private mount namespace';
const { desktop, launch } = skip ? {} : useSession(makeHome, GnomeDesktop);

async function ready() {
  const app = await launch();
  await app.waitMapped('welcome');
  await desktop.hideOverview();
  // Selections made while one of the program's own windows has the focus are the user's work
  // with the program: the welcome window goes, as a user would close it. It is found by its
  // title, as the focus may not have reached it yet.
  await desktop.closeWindows(WELCOME_TITLE);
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
    const pill = await waitCard(app);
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
