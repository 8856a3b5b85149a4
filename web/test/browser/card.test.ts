import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Locator, Page } from 'playwright-core';
import { buildPage, launch, openPage, resultPath, type PageOptions } from './harness.ts';

let browser: Browser;
let url: string;
before(async () => {
  [browser, url] = await Promise.all([launch(), buildPage('test/browser/pages/card.ts')]);
});
after(() => browser?.close());

// The computer is in Berlin; "now" is 2024-11-05T10:30:00Z unless a test says otherwise.
async function cardPage(make: Record<string, unknown> = {}, opts: PageOptions = {}) {
  const o = await openPage(browser, url, { timezoneId: 'Europe/Berlin', ...opts });
  await o.page.clock.setFixedTime(new Date('2024-11-05T10:30:00Z'));
  await o.page.evaluate((m) => (window as any).t.make(m), make);
  return o;
}
const show = (page: Page, text: string, opts: Record<string, unknown> = {}) =>
  page.evaluate(([x, o]) => (window as any).t.show(x, o), [text, opts] as const);
// what the card reported (clicks reaching the page are left out)
const calls = (page: Page) =>
  page.evaluate(() =>
    ((window as any).t.calls as unknown[][]).filter((c) => c[0] !== 'page-click'),
  );
const line = async (l: Locator) => ((await l.textContent()) ?? '').replace(/\s+/g, ' ').trim();
const texts = (l: Locator) =>
  l.evaluateAll((els) => els.map((e) => (e as HTMLElement).innerText.replace(/\s+/g, ' ').trim()));
const kind = (page: Page) => page.locator('.src-kind').textContent();
const copyLabels = (page: Page) => texts(page.locator('[data-act="copy"] .cr-label'));
const zoneRows = (page: Page) => texts(page.locator('[data-act="zone"]'));

test('a bare epoch: the readings, the kind line, the home zone, the copy rows and the toggle', async () => {
  const { page, context, errors } = await cardPage();
  const r = await show(page, '1730793600');
  assert.deepEqual(r, { primary: 0, ids: ['s', 'ms', 'us', 'ns'], found: null });
  const dialog = page.getByRole('dialog', { name: 'Marlowen' });
  assert.equal(await dialog.count(), 1);
  const group = page.getByRole('radiogroup', { name: 'Read as' });
  assert.deepEqual(await texts(group.getByRole('radio')), ['s', 'ms', 'µs', 'ns']);
  assert.equal(await group.getByRole('radio', { checked: true }).textContent(), 's');
  assert.equal(await group.getByRole('radio').nth(1).getAttribute('title'), 'Unix milliseconds');
  assert.equal(await kind(page), 'Unix seconds · 10 digits');
  assert.equal(await page.locator('.src-text').getAttribute('title'), '1730793600');
  assert.equal(await page.locator('.date').textContent(), 'Tuesday, November 5, 2024');
  assert.equal(await page.locator('.time').innerText(), '09:00:00');
  assert.equal(
    (await page.getByRole('button', { name: /Berlin/ }).innerText()).replace(/\s+/g, ' '),
    'Berlin UTC+1',
  );
  assert.equal(await page.locator('.rel').textContent(), '2 hours ago');
  assert.equal(await page.getByRole('button', { name: 'Make default' }).count(), 0);
  assert.deepEqual(await zoneRows(page), ['UTC 08:00:00 UTC']);
  assert.deepEqual(await copyLabels(page), [
    'Unix seconds',
    'Milliseconds',
    'ISO 8601 UTC',
    'ISO 8601 +01:00',
  ]);
  assert.deepEqual(await texts(page.locator('.cr-value')), [
    '1730793600',
    '1730793600000',
    '2024-11-05T08:00:00Z',
    '2024-11-05T09:00:00+01:00',
  ]);
  const more = page.locator('[data-act="more"]');
  assert.equal(await more.innerText(), '4 more formats');
  assert.equal(await more.getAttribute('aria-expanded'), 'false');
  assert.equal(
    await page.getByRole('button', { name: 'Settings' }).getAttribute('title'),
    'Settings',
  );
  assert.equal(
    await page.getByRole('button', { name: 'Close' }).getAttribute('title'),
    'Close (Esc)',
  );

  // another reading goes on display
  await group.getByRole('radio', { name: 'ms' }).click();
  assert.equal(await group.getByRole('radio', { checked: true }).textContent(), 'ms');
  assert.equal(await kind(page), 'Unix milliseconds');
  assert.equal(await page.locator('.date').textContent(), 'Wednesday, January 21, 1970');
  assert.equal(await page.evaluate(() => (window as any).t.candidate()), 'ms');

  // the page's own styles do not leak in
  const look = await page
    .locator('.card')
    .evaluate((e) => [getComputedStyle(e).fontFamily, getComputedStyle(e).color]);
  assert.ok(!/^serif/.test(look[0]!) && look[1] !== 'rgb(255, 0, 0)', String(look));
  assert.deepEqual(errors, []);
  await context.close();
});

test('text with no reading shows the empty state, and markup in it stays text', async () => {
  const { page, context, errors } = await cardPage();
  let dialogs = 0;
  page.on('dialog', (d) => {
    dialogs++;
    void d.dismiss();
  });
  const evil = '<img src=x onerror="window.__pwned=1;alert(1)">';
  assert.equal(await show(page, evil), null);
  assert.equal(await page.locator('.src-text').textContent(), evil);
  assert.equal(await kind(page), 'Not a time we recognise');
  assert.equal(await page.getByRole('heading', { level: 2 }).textContent(), 'Nothing to convert');
  assert.equal(
    (await page.locator('.empty p').textContent())!,
    'Try a Unix timestamp (s, ms, µs, ns), an ISO 8601 or RFC 2822 date, a log time like 05/Nov/2024:08:00:00 +0000, or a date such as 2024年11月5日 16:00.',
  );
  assert.equal(await page.locator('.empty code').textContent(), '05/Nov/2024:08:00:00 +0000');

  // a timestamp inside hostile text: the header shows the find, the tooltip the whole text
  const around = `<img src=x onerror="window.__pwned=2"> at 1730793600 "quoted'`;
  assert.deepEqual(await show(page, around), {
    primary: 0,
    ids: ['s', 'ms', 'us', 'ns'],
    found: '1730793600',
  });
  assert.equal(await page.locator('.src-text').getAttribute('title'), around);
  assert.ok((await kind(page))!.startsWith('Found in selection · Unix seconds'));
  await page.waitForTimeout(100);
  const img = await page.evaluate(
    () => document.querySelector('marlowen-card')!.shadowRoot!.querySelectorAll('img').length,
  );
  assert.equal(img, 0);
  assert.equal(await page.evaluate(() => (window as any).__pwned), undefined);
  assert.equal(dialogs, 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the assumption notice opens the source picker, and a pick reads the text again there', async () => {
  const { page, context } = await cardPage();
  await show(page, '2024-11-05 16:00:00');
  assert.equal(await kind(page), 'ISO 8601 · no time zone');
  assert.equal(
    (await page.locator('.assume').innerText()).replace(/\s+/g, ' ').trim(),
    'No time zone in the text — read as Berlin',
  );
  assert.equal(await page.locator('.time').innerText(), '16:00:00');
  await page.locator('[data-act="pick-source"]').click();
  assert.equal(await page.locator('.pk-title').innerText(), 'Read the text as');
  assert.equal(await page.getByRole('radiogroup', { name: 'Read as' }).count(), 0);
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await page.waitForFunction(
    () => document.querySelector('marlowen-card')!.shadowRoot!.activeElement?.tagName === 'INPUT',
  );
  // the picker shows the candidate's instant; Berlin is marked current
  await field.fill('berlin');
  assert.equal(
    await page.getByRole('option', { name: /Berlin/ }).getAttribute('aria-current'),
    'true',
  );
  await field.fill('tokyo');
  await field.press('Enter');
  // 16:00 in Tokyo is 07:00Z, 08:00 in Berlin (still the display zone)
  assert.equal(await page.locator('.time').innerText(), '08:00:00');
  assert.equal(await kind(page), 'ISO 8601 · no time zone');
  assert.equal(await line(page.locator('.assume')), 'No time zone in the text — read as Tokyo');
  assert.deepEqual(await zoneRows(page), ['UTC 07:00:00 UTC']);
  // the control that opened the picker has the keyboard again
  assert.equal(
    await page.evaluate(
      () =>
        (document.querySelector('marlowen-card')!.shadowRoot!.activeElement as HTMLElement)
          ?.dataset['act'],
    ),
    'pick-source',
  );
  // a fresh show forgets the source zone
  await show(page, '2024-11-05 16:00:00');
  assert.equal(await line(page.locator('.assume')), 'No time zone in the text — read as Berlin');
  await context.close();
});

test('the display picker, zone rows, tags and Make default', async () => {
  const { page, context } = await cardPage({ settings: { extraZones: ['UTC'] } });
  await show(page, '1730793600');
  await page.locator('[data-act="pick-display"]').click();
  assert.equal(await page.locator('.pk-title').innerText(), 'Show in');
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.fill('tokyo');
  await page.getByRole('option', { name: /Tokyo/ }).click();
  assert.equal(await page.locator('.time').innerText(), '17:00:00');
  assert.deepEqual(await zoneRows(page), [
    'UTC 08:00:00 UTC',
    'Berlin this computer 09:00:00 UTC+1',
  ]);
  const mk = page.getByRole('button', { name: 'Make default' });
  assert.equal(await mk.count(), 1);

  // choosing the home zone in the picker clears the display zone
  await page.locator('[data-act="pick-display"]').click();
  await field.fill('berlin');
  await field.press('Enter');
  assert.equal(await page.locator('.time').innerText(), '09:00:00');
  assert.equal(await mk.count(), 0);

  // a zone row shows that zone; the home row clears it again
  await page.locator('[data-zone="UTC"]').click();
  assert.equal(await page.locator('.time').innerText(), '08:00:00');
  assert.equal(await page.locator('[data-zone="UTC"]').count(), 0);
  assert.equal(
    await page.locator('[data-zone="Europe/Berlin"]').getAttribute('title'),
    'Show in Europe/Berlin',
  );
  await page.locator('[data-zone="Europe/Berlin"]').click();
  assert.equal(await page.locator('.time').innerText(), '09:00:00');

  // Make default reports the zone; the owner's answer makes it home
  await page.locator('[data-zone="UTC"]').click();
  await mk.click();
  assert.deepEqual((await calls(page)).at(-1), ['change', { zone: 'UTC' }]);
  assert.equal(await mk.count(), 0);
  assert.equal(await page.locator('.time').innerText(), '08:00:00');
  assert.deepEqual(await zoneRows(page), ['Berlin this computer 09:00:00 UTC+1']);

  // a zone other than home and the computer's is tagged default when another is on display
  await page.evaluate(() => (window as any).t.setSettings({ zone: 'Asia/Tokyo', extraZones: [] }));
  await page.locator('[data-zone="Europe/Berlin"]').click();
  assert.deepEqual(await zoneRows(page), ['Tokyo default 17:00:00 UTC+9']);
  await context.close();
});

test('Make default is offered only with a settings callback', async () => {
  const { page, context } = await cardPage({ change: 'none' });
  await show(page, '1730793600');
  await page.locator('[data-zone="UTC"]').click();
  assert.equal(await page.getByRole('button', { name: 'Make default' }).count(), 0);
  await context.close();
});

test('zone rows on another calendar day show the month and day; 12-hour rows their AM/PM', async () => {
  // 2024-11-05T23:30:00Z: Nov 6 in Berlin and Tokyo, Nov 5 in UTC and New York
  const { page, context } = await cardPage({
    settings: { extraZones: ['UTC', 'Asia/Tokyo', 'America/New_York'], hour12: true },
  });
  await show(page, '1730849400');
  assert.equal(await page.locator('.date').textContent(), 'Wednesday, November 6, 2024');
  assert.equal(await page.locator('.hms').textContent(), '12:30:00');
  assert.equal(await page.locator('.ampm').textContent(), 'AM');
  assert.deepEqual(await zoneRows(page), [
    'UTC Nov 5 11:30:00 PM UTC',
    'Tokyo 8:30:00 AM UTC+9',
    'New York Nov 5 6:30:00 PM EST',
  ]);
  await context.close();
});

test('fine readings show six rows; more formats shows all eight, with or without an owner', async () => {
  const { page, context } = await cardPage();
  await show(page, '1730793600123456');
  assert.deepEqual(await copyLabels(page), [
    'Unix seconds',
    'Milliseconds',
    'Microseconds',
    'Nanoseconds',
    'ISO 8601 UTC',
    'ISO 8601 +01:00',
  ]);
  const more = page.locator('[data-act="more"]');
  assert.equal(await more.innerText(), '2 more formats');
  await more.click();
  assert.deepEqual((await calls(page)).at(-1), ['change', { moreFormats: true }]);
  assert.equal((await copyLabels(page)).length, 8);
  assert.deepEqual((await copyLabels(page)).slice(6), ['RFC 2822', 'SQL datetime']);
  assert.equal(await more.innerText(), 'Fewer formats');
  assert.equal(await more.getAttribute('aria-expanded'), 'true');
  assert.equal(
    await page.locator('[data-id="rfc2822"] .cr-value').textContent(),
    'Tue, 05 Nov 2024 09:00:00 +0100',
  );
  await context.close();

  const alone = await cardPage({ change: 'none' });
  await show(alone.page, '1730793600');
  await alone.page.locator('[data-act="more"]').click();
  assert.equal((await copyLabels(alone.page)).length, 8);
  await alone.page.locator('[data-act="more"]').click();
  assert.equal((await copyLabels(alone.page)).length, 4);
  assert.deepEqual(await calls(alone.page), []);
  await alone.context.close();
});

test('a copy goes through the hook and marks the row for 1.4 s after the last copy', async () => {
  const { page, context, copies } = await cardPage();
  await page.clock.install({ time: new Date('2024-11-05T10:30:00Z') });
  await show(page, '1730793600');
  const row = page.locator('[data-id="iso-utc"]');
  assert.equal(await row.locator('.cr-mark').textContent(), 'Copy');
  await row.click();
  assert.deepEqual(await copies(), ['2024-11-05T08:00:00Z']);
  assert.equal(await row.locator('.cr-mark').textContent(), 'Copied');
  assert.equal(await row.getAttribute('data-copied'), '');
  assert.equal(await row.locator('.cr-mark').evaluate((e) => getComputedStyle(e).opacity), '1');
  await page.clock.runFor(1000);
  await row.click();
  await page.clock.runFor(1000);
  assert.equal(
    await row.locator('.cr-mark').textContent(),
    'Copied',
    'still marked 1 s after the second copy',
  );
  await page.clock.runFor(450);
  assert.equal(await row.locator('.cr-mark').textContent(), 'Copy');
  assert.equal(await row.getAttribute('data-copied'), null);
  // another row takes the mark over
  await page.locator('[data-id="s"]').click();
  assert.equal(await page.locator('[data-copied]').getAttribute('data-id'), 's');
  assert.deepEqual(await copies(), ['2024-11-05T08:00:00Z', '2024-11-05T08:00:00Z', '1730793600']);
  await context.close();
});

test('the copied mark lapsing leaves an open picker and its search text alone', async () => {
  const { page, context } = await cardPage();
  await page.clock.install({ time: new Date('2024-11-05T10:30:00Z') });
  await show(page, '1730793600');
  await page.locator('[data-id="s"]').click();
  await page.locator('[data-act="pick-display"]').click();
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.pressSequentially('tok');
  await page.clock.runFor(1500);
  assert.equal(await field.inputValue(), 'tok');
  assert.equal(await page.getByRole('option').first().getAttribute('data-zone'), 'Asia/Tokyo');
  await field.press('Escape');
  assert.equal(await page.locator('[data-copied]').count(), 0, 'the mark has lapsed meanwhile');
  await context.close();
});

test('a failed copy changes nothing', async () => {
  const { page, context, copies } = await cardPage({}, { copyResult: false });
  await show(page, '1730793600');
  await page.locator('[data-id="ms"]').click();
  assert.deepEqual(await copies(), ['1730793600000']);
  assert.equal(await page.locator('[data-copied]').count(), 0);
  assert.equal(await page.locator('[data-id="ms"] .cr-mark').textContent(), 'Copy');
  await context.close();
});

test('Escape closes the card, but with a picker open it only closes the picker', async () => {
  const { page, context } = await cardPage();
  await show(page, '2024-11-05 16:00:00');
  await page.locator('[data-act="pick-source"]').click();
  const field = page.getByRole('combobox', { name: 'Search time zones' });
  await field.press('Escape');
  assert.equal(await field.count(), 0, 'the picker is gone');
  assert.equal(await page.locator('.time').count(), 1, 'the result is back');
  assert.deepEqual(await calls(page), [], 'neither the card nor the window saw that Escape');
  await page.locator('[data-id="s"]').press('Escape');
  assert.deepEqual(await calls(page), [['close'], ['window-escape']]);
  // the close and settings buttons report too
  await page.getByRole('button', { name: 'Close' }).click();
  await page.getByRole('button', { name: 'Settings' }).click();
  assert.deepEqual(
    (await calls(page)).slice(2).filter((c) => c[0] !== 'page-click'),
    [['close'], ['settings']],
  );
  await context.close();

  const bare = await cardPage({ close: false, gear: false, mode: 'bare' });
  await show(bare.page, '1730793600');
  assert.equal(await bare.page.getByRole('button', { name: 'Close' }).count(), 0);
  assert.equal(await bare.page.getByRole('button', { name: 'Settings' }).count(), 0);
  assert.equal(await bare.page.locator('.logo').count(), 0, 'no icon in bare mode');
  await bare.page.locator('[data-id="s"]').press('Escape');
  assert.deepEqual(await calls(bare.page), [['window-escape']]);
  await bare.context.close();
});

test('three timestamps inside a line: the first is shown, with a note for the other two', async () => {
  const { page, context } = await cardPage();
  await show(
    page,
    'log 2024-11-05 08:00:00Z started, 2024-11-05 09:00:00Z and 2024-11-05 10:00:00Z',
  );
  assert.equal(await page.locator('.src-text').textContent(), '2024-11-05 08:00:00Z');
  assert.equal(await kind(page), 'Found in selection · ISO 8601 · UTC');
  assert.deepEqual(await texts(page.locator('.note')), [
    '2 more times in the selection — select just one to see it',
  ]);
  assert.equal(
    await page.locator('.note').evaluate((e) => getComputedStyle(e).color),
    'rgb(130, 91, 1)',
  );
  await show(page, 'from 2024-11-05 08:00:00Z to 2024-11-05 09:00:00Z');
  assert.deepEqual(await texts(page.locator('.note')), [
    '1 more time in the selection — select just one to see it',
  ]);
  // a reading's own notes come first
  await show(page, '05/11/2024 16:00');
  assert.deepEqual(await texts(page.locator('.note')), ['Could be DD/MM/YYYY too — switch above']);
  await context.close();
});

test('an instant shown as now has no header and no reading switch', async () => {
  const { page, context } = await cardPage();
  const r = await show(page, '', { now: '1730802600000000000' });
  assert.deepEqual(r, { primary: 0, ids: ['now'], found: null });
  assert.equal(await page.locator('header').count(), 0);
  assert.equal(await page.getByRole('radiogroup', { name: 'Read as' }).count(), 0);
  assert.equal(await page.locator('.time').innerText(), '11:30:00');
  assert.equal(await page.locator('.rel').textContent(), 'now');
  assert.equal((await copyLabels(page)).length, 4);
  await context.close();
});

test('settings changes re-parse only when reading options change, and set the theme', async () => {
  const { page, context } = await cardPage();
  await show(page, '1730793600');
  await page
    .getByRole('radiogroup', { name: 'Read as' })
    .getByRole('radio', { name: 'ns' })
    .click();
  // hour12 alone keeps the chosen reading
  await page.evaluate(() => (window as any).t.setSettings({ hour12: true, theme: 'dark' }));
  assert.equal(await page.evaluate(() => (window as any).t.candidate()), 'ns');
  assert.equal(await page.locator('marlowen-card').getAttribute('data-theme'), 'dark');
  assert.equal(
    await page.locator('.card').evaluate((e) => getComputedStyle(e).backgroundColor),
    'rgb(50, 51, 53)',
  );
  // a new unit re-parses, keeping the chosen reading
  await page.evaluate(() => (window as any).t.setSettings({ numberUnit: 'ms', theme: 'auto' }));
  assert.equal(await page.locator('marlowen-card').getAttribute('data-theme'), null);
  assert.equal(await page.evaluate(() => (window as any).t.candidate()), 'ns');
  await show(page, '1730793600');
  assert.equal(await page.evaluate(() => (window as any).t.candidate()), 'ms');
  assert.equal(await page.locator('.ampm').textContent(), 'AM');
  await context.close();
});

test('each fresh show replays the float entrance; a re-parse does not', async () => {
  const { page, context } = await cardPage({}, { reducedMotion: 'no-preference' });
  const running = () =>
    page.evaluate(() =>
      document
        .querySelector('marlowen-card')!
        .shadowRoot!.querySelector('.card')!
        .getAnimations()
        .map((a) => `${(a as CSSAnimation).animationName} ${a.playState}`),
    );
  await show(page, '1730793600');
  const [first] = await running();
  assert.match(first ?? '', /^et-in-[ab] running$/);
  await page.waitForTimeout(400);
  const done = first!.replace('running', 'finished');
  assert.deepEqual(await running(), [done], 'the entrance is over after its 200 ms');
  await show(page, '1730793600', { keep: true });
  assert.deepEqual(await running(), [done]);
  await show(page, '1730793601');
  const [second] = await running();
  assert.match(second ?? '', /^et-in-[ab] running$/);
  assert.notEqual(second!.slice(0, 7), first!.slice(0, 7));
  await context.close();
});

test('the pill: its button, its name, and a click that stays with it', async () => {
  const { page, context } = await cardPage();
  await page.evaluate(() => (window as any).t.pill());
  const pill = page.getByRole('button', { name: 'Show the time card' });
  const box = await pill.boundingBox();
  assert.deepEqual([box?.width, box?.height], [28, 28]);
  assert.equal(await pill.getAttribute('title'), 'Show the time card');
  await pill.click();
  // the page's own click listener never hears of it
  assert.deepEqual(await page.evaluate(() => (window as any).t.calls), [['pill']]);
  await context.close();
});

// Elements of the card that reach past its edges (none should).
const overflowing = (page: Page) =>
  page.evaluate(() => {
    const root = document.querySelector('marlowen-card')!.shadowRoot!;
    const outer = root.querySelector('.card')!.getBoundingClientRect();
    return [...root.querySelectorAll('.card *')]
      .filter((e) => {
        const r = e.getBoundingClientRect();
        return r.width > 0 && (r.right > outer.right + 0.5 || r.left < outer.left - 0.5);
      })
      .map((e) => e.getAttribute('class') ?? e.tagName);
  });

test('long texts, long zone names and every format stay inside the 372 px card', async () => {
  const { page, context } = await cardPage(
    {
      settings: {
        hour12: true,
        moreFormats: true,
        extraZones: [
          'America/Argentina/ComodRivadavia',
          'America/North_Dakota/New_Salem',
          'Pacific/Chatham',
        ],
      },
    },
    { timezoneId: 'America/Argentina/Buenos_Aires' },
  );
  const long = `${'x'.repeat(300)} 2024-11-05T08:00:00.123456789+05:45 ${'y'.repeat(300)}`;
  await show(page, long);
  assert.equal(
    await page.locator('.src-text').textContent(),
    '2024-11-05T08:00:00.123456789+05:45',
  );
  assert.equal((await copyLabels(page)).length, 8);
  assert.deepEqual(await overflowing(page), []);
  await page.locator('marlowen-card').screenshot({ path: resultPath('card-long.png') });
  await show(page, 'z'.repeat(500));
  assert.deepEqual(
    await page
      .locator('.src-text')
      .evaluate((e) => [e.scrollWidth > e.clientWidth, getComputedStyle(e).textOverflow]),
    [true, 'ellipsis'],
  );
  assert.deepEqual(await overflowing(page), []);
  await context.close();
});

test('screenshots of the float card in light and dark', async () => {
  for (const colorScheme of ['light', 'dark'] as const) {
    const { page, context, errors } = await cardPage(
      { settings: { extraZones: ['UTC', 'Asia/Tokyo', 'America/New_York'] } },
      { colorScheme, deviceScaleFactor: 2 },
    );
    await show(page, '1730793600123');
    await page.locator('[data-id="ms"]').click();
    const card = page.locator('marlowen-card');
    const size = await card.boundingBox();
    assert.equal(size?.width, 372);
    assert.deepEqual(await overflowing(page), []);
    assert.equal(
      await page.locator('.hms').evaluate((e) => getComputedStyle(e).fontVariantNumeric),
      'tabular-nums',
    );
    await card.screenshot({ path: resultPath(`card-${colorScheme}.png`) });
    assert.deepEqual(errors, []);
    await context.close();
  }
});

/** The control holding the keyboard inside the card, by its action and the data telling it apart. */
const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.querySelector('marlowen-card')!.shadowRoot!.activeElement as HTMLElement;
    return el ? [el.dataset['act'], el.dataset['id'] ?? el.textContent] : null;
  });

test('from the keyboard: a radio group of readings, copy rows named by what they copy', async () => {
  const { page, context, copies, errors } = await cardPage();
  await page.clock.install({ time: new Date('2024-11-05T10:30:00Z') });
  await show(page, '1730793600');
  const group = page.getByRole('radiogroup', { name: 'Read as' });
  // only the chosen reading is a Tab stop; the arrows move the choice, round both ends
  assert.deepEqual(
    await group.getByRole('radio').evaluateAll((els) => els.map((e) => e.getAttribute('tabindex'))),
    ['0', '-1', '-1', '-1'],
  );
  await group.getByRole('radio', { name: 's', exact: true }).focus();
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await focused(page), ['cand', 'ms']);
  assert.equal(await group.getByRole('radio', { checked: true }).textContent(), 'ms');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await focused(page), ['cand', 'ns']);
  assert.equal(await page.evaluate(() => (window as any).t.candidate()), 'ns');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await focused(page), ['cand', 's']);

  // the card's one heading is the instant on display
  assert.equal(
    (await page.getByRole('heading', { level: 2 }).innerText()).replace(/\s+/g, ' '),
    'Tuesday, November 5, 2024 09:00:00',
  );

  for (const name of [
    'Copy Unix seconds 1730793600',
    'Copy Milliseconds 1730793600000',
    'Copy ISO 8601 UTC 2024-11-05T08:00:00Z',
    'Copy ISO 8601 +01:00 2024-11-05T09:00:00+01:00',
  ]) {
    assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, name);
  }
  // Enter copies; the render that marks the row keeps the keyboard on it
  await page.evaluate(() => (window as any).t.focus());
  assert.deepEqual(await focused(page), ['copy', 's']);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.deepEqual(await copies(), ['1730793600000']);
  assert.deepEqual(await focused(page), ['copy', 'ms']);
  await page.clock.runFor(200);
  assert.equal(await page.getByRole('status').textContent(), 'Copied Milliseconds');
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(page), ['copy', 'iso-utc']);
  // a visible ring on the focused row
  assert.equal(
    await page
      .locator('[data-id="iso-utc"]')
      .evaluate((e) => `${getComputedStyle(e).outlineStyle} ${getComputedStyle(e).outlineWidth}`),
    'solid 2px',
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test('the live region says the headline when it changes, and again when the owner asks', async () => {
  const { page, context } = await cardPage();
  await page.clock.install({ time: new Date('2024-11-05T11:00:00Z') });
  const live = page.getByRole('status');
  await show(page, '1730793600');
  const said = 'Tuesday, November 5, 2024, 09:00:00, Berlin UTC+1, 3 hours ago';
  assert.equal(await live.textContent(), said);
  assert.equal(await live.getAttribute('aria-live'), 'polite');
  // the region outlives renders: choosing the display zone changes what it says
  await page.locator('[data-zone="UTC"]').click();
  assert.equal(await live.textContent(), 'Tuesday, November 5, 2024, 08:00:00, UTC, 3 hours ago');
  await show(page, '1730793600');
  // asked to say it again, it empties first so that the same words are news
  await page.evaluate(() => (window as any).t.announce());
  assert.equal(await live.textContent(), '');
  await page.clock.runFor(200);
  assert.equal(await live.textContent(), said);
  await show(page, 'hello');
  assert.equal(await live.textContent(), 'Nothing to convert');
  await context.close();
});

test('reduced motion stops entrances and transitions; forced colours keep every shape', async () => {
  const { page, context } = await cardPage({}, { reducedMotion: 'reduce' });
  await show(page, '1730793600');
  const style = (sel: string, prop: string) =>
    page
      .locator(sel)
      .first()
      .evaluate((e, p) => getComputedStyle(e).getPropertyValue(p), prop);
  assert.equal(await style('.card', 'animation-name'), 'none');
  assert.equal(await style('.chip', 'transition-duration'), '0s');
  // in high contrast the fills vanish: the chosen reading and the chips are drawn by the system
  assert.equal(await style('.seg', 'border-top-style'), 'none');
  await page.emulateMedia({ forcedColors: 'active' });
  for (const sel of ['.seg', '.chip']) {
    assert.equal(await style(sel, 'border-top-style'), 'solid', sel);
  }
  const highlight = await page.evaluate(() => {
    const probe = document.createElement('div');
    probe.style.backgroundColor = 'Highlight';
    document.body.append(probe);
    return getComputedStyle(probe).backgroundColor;
  });
  assert.equal(await style('[aria-checked="true"]', 'background-color'), highlight);
  await context.close();
});
