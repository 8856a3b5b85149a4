import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { buildPage, launch } from '../harness.ts';

let browser: Browser;
let url: string;
before(async () => {
  [browser, url] = await Promise.all([
    launch(),
    buildPage('test/browser/desktop/pages/form-page.ts'),
  ]);
});
after(() => browser?.close());

async function open(initial: unknown, opts: { platform?: string; userAgent?: string } = {}) {
  const context = await browser.newContext({
    timezoneId: 'Europe/Berlin',
    locale: 'en-US',
    viewport: { width: 380, height: 900 },
    ...(opts.userAgent ? { userAgent: opts.userAgent } : {}),
  });
  await context.addInitScript('(globalThis.__name ??= (fn) => fn);');
  await context.addInitScript(
    ([init, platform]) => {
      (window as any).__initial = init;
      if (platform !== null) {
        Object.defineProperty(Navigator.prototype, 'platform', { get: () => platform });
      }
    },
    [initial, opts.platform ?? null] as const,
  );
  const page = await context.newPage();
  await page.goto(url);
  const patches = () => page.evaluate(() => (window as any).__patches as unknown[]);
  return { context, page, patches };
}

test('macOS writes the shortcut and the modifier with symbols, from the platform or the user agent', async () => {
  for (const [opts, mac] of [
    [{ platform: 'MacIntel' }, true],
    [{ platform: '', userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)' }, true],
    [{ platform: 'Win32', userAgent: 'Mozilla/5.0 (Macintosh)' }, false],
    [{ platform: 'Win32' }, false],
  ] as const) {
    const { context, page } = await open({}, opts);
    const text = await page.locator('#app').innerText();
    const label = JSON.stringify(opts);
    assert.equal(text.includes('Shortcut ⌥⇧E and the right-click menu'), mac, label);
    assert.equal(text.includes('Only with ⌥ held'), mac, label);
    assert.equal(text.includes('Shortcut Alt+Shift+E and'), !mac, label);
    assert.equal(text.includes('Only with Alt held'), !mac, label);
    await context.close();
  }
});

test('pickers open under their row, toggle shut, and one closes the other', async () => {
  const { context, page, patches } = await open({ extraZones: ['UTC'] });
  const panels = page.locator('.et-set-picker');
  await page.locator('[data-open="zone"]').click();
  assert.equal(await panels.getAttribute('data-picker'), 'zone');
  // the Auto row comes first in the default-zone picker only
  assert.match(await page.getByRole('option').first().innerText(), /^Auto · Berlin/);
  await page.locator('[data-open="extra"]').click();
  assert.equal(await panels.count(), 1);
  assert.equal(await panels.getAttribute('data-picker'), 'extra');
  assert.doesNotMatch(await page.getByRole('option').first().innerText(), /^Auto/);
  await page.locator('[data-open="extra"]').click();
  assert.equal(await panels.count(), 0);

  // Escape in the search field cancels
  await page.locator('[data-open="zone"]').click();
  await page.locator('input[aria-label="Search time zones"]').press('Escape');
  assert.equal(await panels.count(), 0);
  assert.deepEqual(await patches(), []);
  await context.close();
});

test('a pressed segmented button sends its value again; a removed chip brings Add back', async () => {
  const { context, page, patches } = await open({
    extraZones: ['UTC', 'Asia/Tokyo', 'Europe/London', 'America/New_York'],
    hour12: true,
  });
  await page.getByRole('group', { name: 'Clock' }).getByRole('button', { name: '12-hour' }).click();
  await page
    .getByRole('group', { name: 'Bare numbers' })
    .getByRole('button', { name: 'Auto' })
    .click();
  await page.getByRole('button', { name: 'Remove UTC' }).click();
  assert.deepEqual(await patches(), [
    { hour12: true },
    { numberUnit: 'auto' },
    { extraZones: ['Asia/Tokyo', 'Europe/London', 'America/New_York'] },
  ]);
  await page.locator('[data-open="extra"]').waitFor();
  await context.close();
});
