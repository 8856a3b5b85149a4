// The same steps on every Wayland desktop, at scales 1 and 2, on whichever generation the bed
// holds (Debian 12: Sway 1.7, KWin 5.27, GNOME Shell 43; Debian 13: Sway 1.10, KWin 6.3, GNOME
// Shell 48; what differs between them is in generations.mjs): Alt+Shift+E shows the card, a
// selected epoch shows the pill where the user is and a word sends it away, `marlowen --card`
// shows the card, and the focus stays where it was throughout.
//
// Where each desktop tells where the user is: Sway tells no program, so the pill stands inside
// the focused window's corner; KWin reports its pointer through the script the program has it
// run; GNOME through the program's Shell extension, installed as the settings install it.

import { describe, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep, waitFor } from './harness.mjs';
import {
  GnomeDesktop,
  KWinDesktop,
  SwayDesktop,
  assertCardCommand,
  assertPillAt,
  useSession,
  waitCard,
  waitWholeCard,
} from './wayland.mjs';

const EPOCH = '1730793600';
const DATE = '2024-11-05T08:00:00Z';

/** How each desktop sets the scene: the program (not on its first run, so that no welcome
 * window stands over the rest), a window the user works in, and where the pill should stand. */
const DESKTOPS = [
  {
    Kind: SwayDesktop,
    async scene(desktop, launch) {
      const app = await launch({});
      // The card's page is given the time a loaded machine takes to load it.
      await sleep(6000);
      const terminal = await desktop.foot([`created ${EPOCH} ok`, 'hello world']);
      return {
        app,
        focus: terminal.app_id,
        async where() {
          // Inside the content's corner of the focused window.
          const now = (await desktop.windows()).find((w) => w.app_id === terminal.app_id);
          const x = now.rect.x + now.window_rect.x + 8;
          const y = now.rect.y + now.window_rect.y + 8 + 18;
          return { x, y };
        },
      };
    },
    shortcut: false,
    noShortcut: 'Sway binds keys in its own configuration (bindsym … exec marlowen --card)',
  },
  {
    Kind: KWinDesktop,
    async scene(desktop, launch) {
      const app = await launch({});
      // An X11 terminal: 5.27's headless KWin maps no window for a native one.
      await desktop.terminal([`created ${EPOCH} ok`]);
      await sleep(1000);
      return { app, focus: 'xterm', where: () => desktop.pointer() };
    },
    /** The pointer and the focus came from the script the program had KWin run. */
    reported(desktop) {
      const script = readFileSync(
        join(desktop.runtime, 'dev.ostravel.marlowen', 'kwin-report.js'),
        'utf8',
      );
      assert.match(script, /token: [1-9]\d*,/);
    },
    /** As the key pressed would: KDE's shortcut service fires the shortcut that the portal
     * bound under the program's component, and the portal tells the program. */
    async shortcut(desktop) {
      const names = desktop.traits.shortcutComponents;
      const component = await waitFor(
        async () => {
          const list = await desktop.globalShortcuts(
            '/kglobalaccel',
            'org.kde.KGlobalAccel.allComponents',
          );
          return names.map((n) => `/component/${n}`).find((path) => list.includes(`'${path}'`));
        },
        `the shortcut in KDE's shortcut service (${names.join(' or ')})`,
      );
      const infos = await desktop.globalShortcuts(
        component,
        'org.kde.kglobalaccel.Component.allShortcutInfos',
      );
      // Qt's code for Alt+Shift+E.
      const altShiftE = 0x08000000 + 0x02000000 + 0x45;
      assert.match(infos, new RegExp(`\\('card', 'Show the time card',.*\\[${altShiftE}\\]`));
      await desktop.selectPrimary(DATE);
      await sleep(500);
      await desktop.globalShortcuts(
        component,
        'org.kde.kglobalaccel.Component.invokeShortcut',
        'card',
      );
    },
  },
  {
    Kind: GnomeDesktop,
    async prepare(desktop) {
      assert.equal(await desktop.installExtension(), 'enabled');
    },
    async scene(desktop, launch) {
      const app = await launch({});
      await sleep(2000);
      await desktop.hideOverview();
      const focus = await desktop.activeWindow();
      // Over the shell's own background, where XWayland never sees the pointer.
      const point = desktop.scale === 1 ? { x: 900, y: 600 } : { x: 1200, y: 700 };
      return {
        app,
        focus,
        async where() {
          await desktop.pointTo(point.x, point.y);
          return point;
        },
      };
    },
    /** A real Alt+Shift+E from the shell's virtual keyboard. Where GNOME has the shortcuts
     * portal, the program's binding is first added in the portal's dialog, as the user adds
     * it; elsewhere the program's Shell extension binds the key itself. */
    async shortcut(desktop, app) {
      if (desktop.traits.globalShortcutsPortal) await desktop.acceptShortcutDialog();
      await desktop.selectPrimary(DATE);
      await sleep(500);
      const focus = await desktop.activeWindow();
      await desktop.pressKeys('Alt_L', 'Shift_L', 'e');
      if (!desktop.traits.globalShortcutsPortal) {
        // The helper holds the key from the moment the program, once started, asks it to: a
        // press that came before that (a loaded machine starts slowly) is pressed again.
        const card = await waitWholeCard(app, 'after the key', 4000).catch(() => undefined);
        if (!card) await desktop.pressKeys('Alt_L', 'Shift_L', 'e');
      }
      return focus;
    },
  },
];

const shotsDir = process.env.MARLOWEN_E2E_SHOTS || tmpdir();
// MARLOWEN_DESKTOPS=sway,kwin runs those rows only, for a developer's quicker look.
const only = process.env.MARLOWEN_DESKTOPS ? process.env.MARLOWEN_DESKTOPS.split(',') : undefined;

for (const row of DESKTOPS) {
  for (const scale of [1, 2]) {
    const { Kind } = row;
    const short = Kind.name.replace('Desktop', '');
    let skip = Kind.available ? false : `needs ${short} (as root)`;
    if (only && !only.includes(short.toLowerCase())) skip = 'not among MARLOWEN_DESKTOPS';
    const version = Kind.version ? Kind.version.join('.') : 'absent';
    const name = `${Kind.name.replace('Desktop', '')} ${version} at scale ${scale}`;
    describe(name, { skip }, () => {
      if (skip) return;
      const { desktop, launch } = useSession(makeHome, Kind, { scale });
      if (row.prepare) before(() => row.prepare(desktop));
      const slug = `${Kind.name.replace('Desktop', '').toLowerCase()}-${version}-scale-${scale}`;
      /** A picture of the screen to be looked at (KWin's XWayland shows one window only). */
      const shot = async (app, what) => {
        await sleep(1000);
        await desktop.screenshot(join(shotsDir, `marlowen-${slug}-${what}.png`), app.windows.card);
      };

      // First: where the desktop asks the user to approve the shortcut, it asks at the first
      // start, and the later tests' programs find it approved.
      test(
        'Alt+Shift+E shows the whole card for the current selection; the focus stays',
        { skip: row.shortcut ? false : row.noShortcut },
        async () => {
          const scene = await row.scene(desktop, launch);
          const { app } = scene;
          // Where the desktop first asks the user in a dialog of its own, the focus the key
          // must leave alone is the one after the dialog.
          const focus = (await row.shortcut(desktop, app)) ?? scene.focus;
          // The selection may show its pill first: only the whole card counts.
          await waitWholeCard(app, 'after the key');
          assert.equal(await desktop.activeWindow(), focus, 'the focus stays');
        },
      );

      test('a selected epoch shows the pill where the user is; a word sends it away', async () => {
        const { app, focus, where } = await row.scene(desktop, launch);
        const point = await where();
        await desktop.selectPrimary(EPOCH);
        const pill = await waitCard(app, 15000);
        assertPillAt(pill, point);
        assert.equal(await desktop.activeWindow(), focus, 'the focus stays');
        row.reported?.(desktop);
        await shot(app, 'pill');

        // A newer selection sends the pill away; a word is no time, so nothing comes back.
        await desktop.selectPrimary('hello');
        await app.waitMapped('card', false, 5000);
        await sleep(1500);
        assert.equal((await app.info('card')).mapped, false, 'the card window stays hidden');
      });

      test('marlowen --card shows the whole card for the current selection', async () => {
        const { app, focus } = await row.scene(desktop, launch);
        await desktop.selectPrimary(DATE);
        await sleep(500);
        const card = await assertCardCommand(app);
        assert.ok(card.x >= 0 && card.y >= 0, `the card on the screen: ${JSON.stringify(card)}`);
        assert.equal(await desktop.activeWindow(), focus, 'the focus stays');
        await shot(app, 'card');
      });
    });
  }
}
