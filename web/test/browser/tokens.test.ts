import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { buildPage, launch, openPage } from './harness.ts';

let browser: Browser;
let url: string;
before(async () => {
  [browser, url] = await Promise.all([launch(), buildPage('test/browser/pages/tokens.ts')]);
});
after(() => browser?.close());

const LIGHT_BG = '#FAFBFE';
const DARK_BG = '#090A0C';

test('the system preference picks the scheme unless data-theme forces one, on :root and :host', async () => {
  for (const colorScheme of ['light', 'dark'] as const) {
    const { page, context, errors } = await openPage(browser, url, { colorScheme });
    const bg = (where: 'root' | 'comp') =>
      page.evaluate(([w]) => (window as any).tokenOf(w, '--ov-bg'), [where] as const);
    const setTheme = (value: string | null) =>
      page.evaluate((v) => {
        for (const el of [document.documentElement, document.getElementById('comp')!]) {
          if (v === null) el.removeAttribute('data-theme');
          else el.setAttribute('data-theme', v);
        }
      }, value);
    const system = colorScheme === 'dark' ? DARK_BG : LIGHT_BG;
    for (const [theme, want] of [
      [null, system],
      ['dark', DARK_BG],
      ['light', LIGHT_BG],
      [null, system],
    ] as const) {
      await setTheme(theme);
      assert.equal(await bg('root'), want, `${colorScheme} system, theme ${theme} on :root`);
      assert.equal(await bg('comp'), want, `${colorScheme} system, theme ${theme} on :host`);
    }
    // base tokens hold in every scheme
    assert.equal(
      await page.evaluate(() => (window as any).tokenOf('comp', '--ov-radius-md')),
      '14px',
    );
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('the product icon paints its tile, face and hands', async () => {
  const { page, context } = await openPage(browser, url);
  // Draw the icon's own markup at 240 px (10 px per unit) and read pixels back.
  const px = await page.evaluate(async () => {
    const svg = document.getElementById('comp')!.shadowRoot!.querySelector('svg')!;
    const markup = svg.outerHTML.replace(
      /width="48" height="48"/,
      'width="240" height="240" xmlns="http://www.w3.org/2000/svg"',
    );
    const img = new Image();
    img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(markup);
    await img.decode();
    const c = document.createElement('canvas');
    c.width = c.height = 240;
    const g = c.getContext('2d')!;
    g.drawImage(img, 0, 0);
    const at = (x: number, y: number) => Array.from(g.getImageData(x * 10, y * 10, 1, 1).data);
    return {
      corner: at(0.3, 0.3),
      top: at(12, 2),
      bottom: at(12, 23),
      face: at(8, 15),
      hand: at(12, 8),
      hand3: at(15, 12.2),
    };
  });
  assert.equal(px.corner[3], 0, 'outside the superellipse is transparent');
  const [tr, tg, tb] = px.top;
  const [br, bg, bb] = px.bottom;
  // #FE8F5B near the top is (247, 139, 83); the white sheen lifts it to about (249, 163, 118)
  assert.ok(tr! > 240 && tg! > 152 && tb! > 105, `top is the light orange plus sheen: ${px.top}`);
  assert.ok(
    br! > 150 && br! < 190 && bg! < 110 && bb! < 30,
    `bottom is the dark orange: ${px.bottom}`,
  );
  assert.deepEqual(px.face.slice(0, 3), [255, 255, 255], 'the clock face is white');
  for (const hand of [px.hand, px.hand3]) {
    assert.ok(
      Math.abs(hand[0]! - 0xb9) < 4 && Math.abs(hand[1]! - 0x5e) < 4,
      `hand colour ${hand}`,
    );
  }
  await context.close();
});
