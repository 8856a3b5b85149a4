// KDE Plasma (headless KWin) over more than one start of the program: the shortcut is bound
// through the desktop portal once. KDE's portal opens System Settings' shortcut page on every
// bind request, so a later start finds the binding already there (the portal reloads it when
// the session is created) and asks for nothing, and Alt+Shift+E still shows the card.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeHome, sleep, waitFor } from './harness.mjs';
import { KWinDesktop, asUser, useSession, waitCard } from './wayland.mjs';
import { spawn } from 'node:child_process';

const skip = KWinDesktop.available ? false : 'needs kwin_wayland';
const { desktop, launch } = skip ? {} : useSession(makeHome, KWinDesktop);

/** The KDE shortcut service's component holding the program's shortcut, once it is there. */
async function component() {
  const names = desktop.traits.shortcutComponents;
  return waitFor(
    async () => {
      const list = await desktop.globalShortcuts(
        '/kglobalaccel',
        'org.kde.KGlobalAccel.allComponents',
      );
      return names.map((n) => `/component/${n}`).find((path) => list.includes(`'${path}'`));
    },
    `the shortcut in KDE's shortcut service (${names.join(' or ')})`,
  );
}

/** Every GlobalShortcuts method called on the session's bus while it runs. */
function watchPortalCalls() {
  const watch = spawn(
    ...asUser('dbus-monitor', [
      '--session',
      "type='method_call',interface='org.freedesktop.portal.GlobalShortcuts'",
    ]),
    { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] },
  );
  let out = '';
  watch.stdout.on('data', (d) => (out += d));
  return {
    calls: () => [...out.matchAll(/^method call .* member=(\w+)$/gm)].map((m) => m[1]),
    stop: () => watch.kill(),
  };
}

test(
  'a second start asks the portal to bind nothing, and Alt+Shift+E still shows the card',
  { skip },
  async () => {
    const first = await launch({});
    const path = await component();
    const home = first.home;
    await first.stop();

    const watch = watchPortalCalls();
    await sleep(500);
    try {
      const again = await launch(undefined, home);
      await desktop.terminal(['created 1730793600 ok']);
      // Its session with the portal is made at start: given the time a loaded machine takes.
      await waitFor(async () => watch.calls().includes('CreateSession'), 'a portal session', 20000);
      await sleep(3000);
      assert.ok(
        !watch.calls().includes('BindShortcuts'),
        `the second start asked to bind again: ${watch.calls().join(', ')}`,
      );

      await desktop.selectPrimary('2024-11-05T08:00:00Z');
      await sleep(500);
      await desktop.globalShortcuts(path, 'org.kde.kglobalaccel.Component.invokeShortcut', 'card');
      await waitCard(again, 15000);
      await waitFor(async () => {
        const card = await again.info('card');
        return card.mapped && card.w > 200 && card.h > 150;
      }, 'the whole card');
    } finally {
      watch.stop();
    }
  },
);
