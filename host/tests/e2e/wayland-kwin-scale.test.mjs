// KDE Plasma on a high-density screen (headless KWin at scale 2): the pointer the KWin script
// reports and the windows' places are both in KWin's logical pixels, so the pill still stands at
// the pointer.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep } from './harness.mjs';
import { KWinDesktop, assertPillAt, useSession, waitCard } from './wayland.mjs';

const skip = KWinDesktop.available ? false : 'needs kwin_wayland';
const { desktop, launch } = skip ? {} : useSession(makeHome, KWinDesktop, { scale: 2 });

test(
  'at scale 2 a selection shows the pill at the pointer the KWin script reports',
  { skip },
  async () => {
    const app = await launch({});
    await desktop.terminal(['created 1730793600 ok']);
    await sleep(1000);
    const point = await desktop.pointer();
    // The test stands for what it says only when KWin scales its output.
    const info = await desktop.as(
      'gdbus',
      'call',
      '--session',
      '--dest',
      'org.kde.KWin',
      '--object-path',
      '/KWin',
      '--method',
      'org.kde.KWin.supportInformation',
    );
    assert.match(info, /Scale: 2\b/);
    await desktop.selectPrimary('1730793600');
    const pill = await waitCard(app);
    assertPillAt(pill, point);
    await sleep(1000);
    await desktop.screenshot(join(tmpdir(), 'marlowen-kwin-scale-2-pill.png'), app.windows.card);
  },
);
