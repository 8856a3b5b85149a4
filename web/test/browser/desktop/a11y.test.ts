// axe-core over the built pages, in both colour schemes: every view a user can reach must come
// through without a violation, critical and serious ones above all.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import type { Browser, Page } from 'playwright-core';
import { launch, resultPath } from '../harness.ts';
import { openHostPage, waitForCall, type HostPage } from './fake-host.ts';

const AXE_SOURCE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let browser: Browser;
before(async () => {
  browser = await launch();
});
after(() => browser?.close());

const NOW = Date.UTC(2024, 10, 5, 12);
type Scheme = 'light' | 'dark';

interface Violation {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: unknown[]; failureSummary?: string }[];
}

async function axe(page: Page): Promise<Violation[]> {
  await page.addScriptTag({ path: AXE_SOURCE });
  return page.evaluate(async () => {
    const run = (window as unknown as { axe: { run(o: unknown): Promise<unknown> } }).axe.run;
    const r = (await run({ resultTypes: ['violations'] })) as { violations: Violation[] };
    return r.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.map((n) => ({ target: n.target, failureSummary: n.failureSummary })),
    }));
  });
}

function describe(vs: Violation[]): string {
  return vs
    .map(
      (v) =>
        `${v.impact} ${v.id} (${v.help}):\n` +
        v.nodes
          .map((n) => `  ${JSON.stringify(n.target)} ${(n.failureSummary ?? '').split('\n')[1]}`)
          .join('\n'),
    )
    .join('\n');
}

/**
 * Runs axe over one view and saves a screenshot to look at; a view's findings are collected so
 * that one run shows every view's.
 */
async function check(hp: HostPage, name: string, bad: string[]): Promise<void> {
  // Entrances are off (reduced motion), but let the last render settle before measuring.
  await hp.page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null)))),
  );
  await hp.page.screenshot({ path: resultPath(`a11y-${name}.png`) });
  const vs = await axe(hp.page);
  if (process.env['A11Y_REPORT']) console.log(`== ${name}\n${describe(vs)}`);
  // Critical and serious findings are what the pages must never have; the moderate ones
  // (landmarks, the level-one heading) are held to the same bar so that they stay fixed.
  if (vs.length) bad.push(`${name}:\n${describe(vs)}`);
}

async function done(hp: HostPage, bad: string[]): Promise<void> {
  assert.deepEqual(hp.errors, []);
  await hp.close();
  assert.equal(bad.length, 0, bad.join('\n'));
}

const SELECTION = {
  text: 'job started 2024-11-05 16:00:00 and 1730793600',
  anchor: { x: 300, y: 200, w: 80, h: 16 },
  force: true,
  alt: false,
  app: { id: '', name: 'xterm' },
};

for (const scheme of ['light', 'dark'] as Scheme[]) {
  test(`card window, ${scheme}: the card shown from the shortcut, then its zone picker`, async () => {
    const hp = await openHostPage(browser, 'card', {
      time: NOW,
      colorScheme: scheme,
      viewport: { width: 420, height: 760 },
      host: { settings: { extraZones: ['UTC', 'Asia/Tokyo'] } },
    });
    await hp.page.waitForFunction(
      () => Object.keys((window as any).__fakeHost.state.listeners).length === 3,
    );
    await hp.emit('selection', SELECTION);
    await waitForCall(hp, 'place_card');
    const bad: string[] = [];
    await check(hp, `card-${scheme}`, bad);
    await hp.page.locator('marlowen-card [data-act="pick-display"]').click();
    await hp.page.locator('.et-picker-input').waitFor();
    await check(hp, `card-picker-${scheme}`, bad);
    await done(hp, bad);
  });

  test(`popup, ${scheme}: main view with a reading, then the settings view`, async () => {
    const hp = await openHostPage(browser, 'popup', {
      time: NOW,
      colorScheme: scheme,
      viewport: { width: 380, height: 600 },
      host: { autostart: true },
    });
    const bad: string[] = [];
    const field = hp.page.getByRole('textbox', { name: 'Timestamp or date' });
    await field.waitFor();
    await check(hp, `popup-main-${scheme}`, bad);
    await field.fill('2024-11-05 16:00');
    await check(hp, `popup-main-typed-${scheme}`, bad);
    await hp.page.getByRole('button', { name: 'Settings' }).click();
    await hp.page.getByText('This computer').waitFor();
    await check(hp, `popup-settings-${scheme}`, bad);
    await hp.page.locator('[data-open="zone"]').click();
    await hp.page.locator('.et-picker-input').waitFor();
    await check(hp, `popup-settings-picker-${scheme}`, bad);
    await done(hp, bad);
  });

  test(`welcome, ${scheme}: the page, then the floating card over a sample`, async () => {
    const hp = await openHostPage(browser, 'welcome', {
      time: NOW,
      colorScheme: scheme,
      viewport: { width: 640, height: 760 },
      host: { settings: { trigger: 'instant' } },
    });
    const bad: string[] = [];
    await hp.page.getByText('Marlowen is ready.').waitFor();
    await waitForCall(hp, 'get_settings');
    await check(hp, `welcome-${scheme}`, bad);
    const sample = hp.page.locator('.et-wl-ts', { hasText: '1730793600' });
    await sample.dblclick();
    await hp.page.locator('marlowen-card').waitFor({ state: 'visible' });
    await check(hp, `welcome-card-${scheme}`, bad);
    await done(hp, bad);
  });
}
