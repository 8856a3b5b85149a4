import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Page } from 'playwright-core';
import { buildPage, launch, openPage } from './harness.ts';

let browser: Browser;
let url: string;
before(async () => {
  [browser, url] = await Promise.all([launch(), buildPage('test/browser/pages/picker.ts')]);
});
after(() => browser?.close());

// 2024-11-05T08:00:00Z
const NS = '1730793600000000000';

async function mounted(opts: Record<string, unknown>, pageOpts = {}) {
  const o = await openPage(browser, url, { timezoneId: 'Europe/Berlin', ...pageOpts });
  await o.page.evaluate((m) => (window as any).t.mount(m), { ns: NS, ...opts });
  return o;
}

const calls = (page: Page) => page.evaluate(() => (window as any).t.calls as unknown[][]);
const rows = (page: Page) =>
  page.getByRole('option').evaluateAll((els) =>
    els.map((e) => ({
      zone: (e as HTMLElement).dataset['zone'],
      text: [...e.querySelectorAll('span span')].map((s) => s.textContent).join('|'),
      active: e.hasAttribute('data-active'),
      current: e.getAttribute('aria-current'),
    })),
  );

test('an empty search lists Auto, then the popular zones without the computer’s own', async () => {
  const { page, context, errors } = await mounted({ auto: true, current: 'Asia/Tokyo' });
  const list = await rows(page);
  assert.equal(list.length, 11);
  assert.deepEqual(list[0], {
    zone: 'auto',
    text: "Auto · Berlin|09:00|Follows this computer's time zone|UTC+1",
    active: true,
    current: 'false',
  });
  // Renamed zones come out under their current names.
  const kolkata = list[5]!.zone!;
  assert.equal(kolkata, 'Asia/Kolkata');
  assert.deepEqual(
    list.slice(1).map((r) => r.zone),
    [
      'UTC',
      'Asia/Shanghai',
      'Asia/Tokyo',
      'Asia/Singapore',
      kolkata,
      'Europe/London',
      'America/New_York',
      'America/Chicago',
      'America/Los_Angeles',
      'Australia/Sydney',
    ],
  );
  assert.equal(list[2]!.text, 'Shanghai|Nov 5, 16:00|Asia/Shanghai|UTC+8');
  assert.equal(list[9]!.text, 'Los Angeles|Nov 5, 00:00|America/Los_Angeles|UTC\u22128');
  const tokyo = page.getByRole('option', { name: /Tokyo/ });
  assert.equal(await tokyo.getAttribute('aria-current'), 'true');
  const colour = await tokyo.locator('.et-pz-city').evaluate((e) => getComputedStyle(e).color);
  assert.equal(colour, 'rgb(151, 76, 1)', 'the current row’s city is in the accent text colour');
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  assert.equal(await field.getAttribute('placeholder'), 'City, zone, UTC+8, PST, 北京…');
  assert.equal(await field.getAttribute('autocomplete'), 'off');
  assert.equal(await field.getAttribute('spellcheck'), 'false');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the field takes the focus without scrolling the page', async () => {
  const { page, context } = await mounted({});
  await page.waitForFunction(() => document.activeElement?.classList.contains('et-picker-input'));
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  await context.close();
});

test('arrow keys wrap both ways, typing resets the active row, Enter picks it', async () => {
  const { page, context } = await mounted({});
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.focus();
  const activeZone = async () => (await rows(page)).find((r) => r.active)?.zone;
  // what assistive technology follows: the field points at the one selected option
  const announced = () =>
    field.evaluate((f) => {
      const id = f.getAttribute('aria-activedescendant');
      const el = id ? document.getElementById(id) : null;
      const selected = [...document.querySelectorAll('[role="option"][aria-selected="true"]')];
      return selected.length === 1 && selected[0] === el ? el!.getAttribute('data-zone') : null;
    });
  assert.equal(await field.getAttribute('aria-expanded'), 'true');
  assert.equal(
    await field.getAttribute('aria-controls'),
    await page.getByRole('listbox', { name: 'Time zones' }).getAttribute('id'),
  );
  assert.equal(await activeZone(), 'UTC');
  assert.equal(await announced(), 'UTC');
  await field.press('ArrowUp');
  assert.equal(await activeZone(), 'Australia/Sydney');
  assert.equal(await announced(), 'Australia/Sydney');
  await field.press('ArrowDown');
  assert.equal(await activeZone(), 'UTC');
  await field.press('ArrowDown');
  await field.press('ArrowDown');
  assert.equal(await activeZone(), 'Asia/Tokyo');
  await field.pressSequentially('paris');
  assert.equal(await activeZone(), 'Europe/Paris');
  assert.equal((await rows(page))[0]!.zone, 'Europe/Paris');
  await field.press('Enter');
  assert.deepEqual(
    (await calls(page)).filter((c) => c[0] === 'pick'),
    [['pick', 'Europe/Paris']],
  );
  await context.close();
});

test('the active row is scrolled into view inside the list', async () => {
  const { page, context } = await mounted({});
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.fill('a');
  assert.equal((await rows(page)).length, 60);
  const pageY = await page.evaluate(() => window.scrollY);
  await field.press('ArrowUp');
  const seen = await page.evaluate(() => {
    const list = document.querySelector('.et-picker-list')!;
    const row = list.querySelector('[data-active]')!;
    const l = list.getBoundingClientRect();
    const r = row.getBoundingClientRect();
    return {
      top: r.top >= l.top - 0.5,
      bottom: r.bottom <= l.bottom + 0.5,
      scrolled: list.scrollTop,
      max: l.height,
    };
  });
  assert.ok(seen.top && seen.bottom, JSON.stringify(seen));
  assert.ok(seen.scrolled > 0);
  assert.ok(Math.abs(seen.max - 260) < 0.5, `the list keeps to 260 px: ${seen.max}`);
  // an owner sets its own limit anywhere above the picker
  const limited = await page.evaluate(() => {
    document
      .querySelector<HTMLElement>('.et-picker')!
      .parentElement!.style.setProperty('--et-picker-max', '120px');
    return document.querySelector('.et-picker-list')!.getBoundingClientRect().height;
  });
  assert.ok(Math.abs(limited - 120) < 0.5, String(limited));
  assert.equal(await page.evaluate(() => window.scrollY), pageY, 'the page itself does not scroll');
  await context.close();
});

test('a search that matches nothing says so in curly quotes, and Enter does nothing', async () => {
  const { page, context } = await mounted({});
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.fill('qqq <b>x</b>');
  await field.press('ArrowDown');
  await field.press('Enter');
  assert.equal(
    await page.getByRole('status').textContent(),
    'No time zone matches “qqq <b>x</b>”.',
  );
  assert.equal(await field.getAttribute('aria-activedescendant'), null);
  assert.equal(await page.locator('.et-picker-list b').count(), 0);
  assert.deepEqual(
    (await calls(page)).filter((c) => c[0] === 'pick'),
    [],
  );
  await context.close();
});

test('Escape cancels and stops at the field; a click on a row picks it', async () => {
  const { page, context } = await mounted({});
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.press('x');
  await field.press('Escape');
  const keys = (await calls(page)).filter((c) => c[0] === 'doc-key').map((c) => c[1]);
  assert.deepEqual(keys, ['x'], 'Escape never reaches the document');
  assert.ok((await calls(page)).some((c) => c[0] === 'cancel'));
  await field.fill('');
  await page.getByRole('option', { name: /Singapore/ }).click();
  assert.deepEqual((await calls(page)).at(-1), ['pick', 'Asia/Singapore']);
  assert.equal(
    await page.evaluate(() => document.activeElement?.className),
    'et-picker-input',
    'pressing a row leaves the focus in the field',
  );
  await context.close();
});

test('12-hour rows, the next day, and the Auto row’s time alone', async () => {
  // 2024-11-05T20:00:00Z: already Nov 6 in Tokyo
  const { page, context } = await mounted({ ns: '1730836800000000000', hour12: true, auto: true });
  const list = await rows(page);
  assert.equal(list[0]!.text, "Auto · Berlin|9:00 PM|Follows this computer's time zone|UTC+1");
  const byZone = new Map(list.map((r) => [r.zone, r.text]));
  assert.equal(byZone.get('Asia/Tokyo'), 'Tokyo|Nov 6, 5:00 AM|Asia/Tokyo|UTC+9');
  assert.equal(byZone.get('UTC'), 'UTC|Nov 5, 8:00 PM|UTC|UTC');
  await context.close();
});

test('keys that belong to an input method composition are left to it', async () => {
  const { page, context } = await mounted({});
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.fill('beijing');
  const composing = (key: string) =>
    field.evaluate(
      (e, k) =>
        e.dispatchEvent(
          new KeyboardEvent('keydown', {
            key: k,
            isComposing: true,
            bubbles: true,
            composed: true,
          }),
        ),
      key,
    );
  for (const key of ['ArrowDown', 'Enter', 'Escape']) await composing(key);
  const c = await calls(page);
  assert.deepEqual(
    c.filter((x) => x[0] !== 'doc-key' || x[1] === 'Escape'),
    [],
    'no pick, no cancel, and the Escape stays with the input method',
  );
  assert.equal((await rows(page)).find((r) => r.active)?.zone, 'Asia/Shanghai');
  await field.press('Enter');
  assert.deepEqual(
    (await calls(page)).filter((x) => x[0] === 'pick'),
    [['pick', 'Asia/Shanghai']],
  );
  await context.close();
});
