// Under a Wayland session of KDE Plasma (headless KWin): the selection comes through KWin's
// data-control protocol; where the pointer is and which program has the focus come from the
// script the program has KWin run, as no Wayland client can see either. The selection is made
// in an X11 client, which KWin hands on to its Wayland side as it does a native program's.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep, waitFor } from './harness.mjs';
import { KWinDesktop, assertCardCommand, assertPillAt, useSession, waitCard } from './wayland.mjs';

const skip = KWinDesktop.available ? false : 'needs kwin_wayland';
const { desktop, launch } = skip ? {} : useSession(makeHome, KWinDesktop);

/** The program, and a terminal in front of its welcome window. */
async function scene(settings) {
  const app = await launch(settings);
  await app.waitMapped('welcome');
  await desktop.terminal(['created 1730793600 ok']);
  await sleep(1000);
  return app;
}

test(
  'a selection shows the pill at the pointer the KWin script reports',
  {
    skip,
  },
  async () => {
    const app = await scene();
    const point = await desktop.pointer();
    await desktop.selectPrimary('1730793600');
    const pill = await waitCard(app);
    assertPillAt(pill, point);
    assert.equal(await desktop.activeWindow(), 'xterm', 'the terminal keeps the focus');
    // The pointer and the focus came from the script the program had KWin run.
    const script = readFileSync(
      join(desktop.runtime, 'dev.ostravel.marlowen', 'kwin-report.js'),
      'utf8',
    );
    assert.match(script, /token: [1-9]\d*,/);
    await sleep(1000);
    await desktop.screenshot(join(tmpdir(), 'marlowen-kwin-pill.png'), app.windows.card);

    // A newer selection sends the pill away; a word is no time, so nothing comes back.
    await desktop.selectPrimary('hello');
    await app.waitMapped('card', false, 5000);
    await sleep(1500);
    assert.equal((await app.info('card')).mapped, false, 'the card window stays hidden');
  },
);

test('marlowen --card shows the card for the current selection', { skip }, async () => {
  const app = await scene();
  await desktop.selectPrimary('2024-11-05T08:00:00Z');
  await sleep(500);
  await assertCardCommand(app);
});

test(
  'Alt+Shift+E, bound through the desktop portal, shows the card for the current selection',
  { skip },
  async () => {
    const app = await scene();
    // The portal hands the binding to KDE's shortcut service under the program's session.
    const component = await waitFor(async () => {
      const list = await desktop.globalShortcuts(
        '/kglobalaccel',
        'org.kde.KGlobalAccel.allComponents',
      );
      return /'(\/component\/marlowen_session)'/.exec(list)?.[1];
    }, "the shortcut in KDE's shortcut service");
    const infos = await desktop.globalShortcuts(
      component,
      'org.kde.kglobalaccel.Component.allShortcutInfos',
    );
    // Qt's code for Alt+Shift+E.
    const altShiftE = 0x08000000 + 0x02000000 + 0x45;
    assert.match(infos, new RegExp(`\\('card', 'Show the time card',.*\\[${altShiftE}\\]`));

    await desktop.selectPrimary('2024-11-05T08:00:00Z');
    await sleep(500);
    // As the key pressed would: KDE's service fires the shortcut, the portal tells the program.
    await desktop.globalShortcuts(
      component,
      'org.kde.kglobalaccel.Component.invokeShortcut',
      'card',
    );
    const card = await waitCard(app);
    await sleep(500);
    const shown = await app.info('card');
    assert.ok(
      card.mapped && shown.w > 200 && shown.h > 150,
      `the whole card: ${JSON.stringify(shown)}`,
    );
    assert.equal(await desktop.activeWindow(), 'xterm', 'the terminal keeps the focus');
  },
);
