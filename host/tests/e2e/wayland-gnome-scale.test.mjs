// GNOME on a high-density screen (headless GNOME Shell, its monitor at scale 2): the pointer the
// extension reports and the windows' places are both in the shell's stage coordinates, so the
// pill still stands at the pointer.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep } from './harness.mjs';
import { GnomeDesktop, assertPillAt, useSession, waitCard } from './wayland.mjs';

const skip = GnomeDesktop.available ? false : 'needs root for a private mount namespace';
const { desktop, launch } = skip ? {} : useSession(makeHome, GnomeDesktop, { scale: 2 });

test(
  'at scale 2 the pill stands at the pointer the GNOME Shell extension reports',
  { skip },
  async () => {
    assert.equal(await desktop.installExtension(), 'enabled');
    // Not a first run: no welcome window to close.
    const app = await launch({});
    await sleep(2000);
    const point = { x: 1200, y: 700 };
    await desktop.pointTo(point.x, point.y);
    await desktop.selectPrimary('1730793600');
    const pill = await waitCard(app);
    assertPillAt(pill, point);
    await sleep(1500);
    await desktop.screenshot(join(tmpdir(), 'marlowen-gnome-scale-2-pill.png'));
  },
);
