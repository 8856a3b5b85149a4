// The card's "more formats" toggle in every window that shows the card: it shows every format at
// once, stores the whole clean record with moreFormats true, and the window follows.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { launch } from '../harness.ts';
import { openHostPage, waitForCall, type Call, type HostPage } from './fake-host.ts';

let browser: Browser;
before(async () => {
  browser = await launch();
});
after(() => browser?.close());

// 2024-11-05T12:00:00Z
const NOW = Date.UTC(2024, 10, 5, 12);
const SETTINGS = { trigger: 'instant', zone: 'Europe/Berlin' };
const ANCHOR = { x: 300, y: 200, w: 80, h: 16 };

async function settle(hp: HostPage): Promise<void> {
  // two animation frames: the resize observer reports after layout
  await hp.page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null)))),
  );
}

interface Window {
  name: string;
  /** Opens the window with SETTINGS and shows the card for 1730793600. */
  show(): Promise<{ hp: HostPage; placed?: Call }>;
  /** What the window does once the list grew. */
  follows(hp: HostPage, placed?: Call): Promise<void>;
}

const WINDOWS: Window[] = [
  {
    name: 'the card window',
    async show() {
      const hp = await openHostPage(browser, 'card', { time: NOW, host: { settings: SETTINGS } });
      await waitForCall(hp, 'get_settings');
      await hp.page.waitForFunction(
        () => Object.keys((window as any).__fakeHost.state.listeners).length === 3,
      );
      await hp.emit('selection', {
        text: '1730793600',
        anchor: ANCHOR,
        force: false,
        alt: false,
        app: { id: '', name: 'code' },
      });
      const placed = await waitForCall(hp, 'place_card');
      await settle(hp);
      return { hp, placed };
    },
    async follows(hp, placed) {
      const resized = await waitForCall(hp, 'resize_card');
      assert.equal(resized.args!['w'], 400);
      assert.equal(resized.args!['pill'], false);
      assert.deepEqual(resized.args!['anchor'], ANCHOR);
      assert.ok((resized.args!['h'] as number) > (placed!.args!['h'] as number));
    },
  },
  {
    name: 'the welcome window',
    async show() {
      const hp = await openHostPage(browser, 'welcome', {
        time: NOW,
        viewport: { width: 640, height: 700 },
        host: { settings: SETTINGS },
      });
      await hp.page.getByText('Marlowen is ready.').waitFor();
      await waitForCall(hp, 'get_settings');
      await hp.page.locator('.et-wl-ts', { hasText: /^1730793600$/ }).dblclick();
      await hp.page.locator('marlowen-card').waitFor({ state: 'visible' });
      return { hp };
    },
    async follows(hp) {
      assert.equal(await hp.page.locator('marlowen-card').isVisible(), true);
    },
  },
];

test('the formats toggle shows every format, stores the whole record and the window follows', async () => {
  for (const w of WINDOWS) {
    const { hp, placed } = await w.show();
    const rows = hp.page.locator('marlowen-card [data-act="copy"]');
    const before = await rows.count();
    await hp.page.locator('marlowen-card [data-act="more"]').click();
    const stored = await waitForCall(hp, 'set_settings');
    assert.deepEqual(
      stored.args,
      {
        value: {
          zone: 'Europe/Berlin',
          extraZones: ['UTC'],
          hour12: false,
          numberUnit: 'auto',
          dateOrder: 'auto',
          trigger: 'instant',
          theme: 'auto',
          moreFormats: true,
          inBrowsers: false,
        },
      },
      w.name,
    );
    assert.ok((await rows.count()) > before, w.name);
    await w.follows(hp, placed);
    assert.deepEqual(hp.errors, [], w.name);
    await hp.close();
  }
});
