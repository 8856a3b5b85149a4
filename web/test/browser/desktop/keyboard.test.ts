// The three windows from the keyboard alone: Tab order, a visible ring, Escape, and the card
// taking the keyboard when its window is given it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Page } from 'playwright-core';
import { launch } from '../harness.ts';
import { openHostPage, waitForCall, type HostPage } from './fake-host.ts';

let browser: Browser;
before(async () => {
  browser = await launch();
});
after(() => browser?.close());

const NOW = Date.UTC(2024, 10, 5, 12);

/** The element holding the keyboard, through shadow roots, as a short readable name. */
function focused(page: Page): Promise<string | null> {
  return page.evaluate(() => {
    let el: Element | null = document.activeElement;
    while (el?.shadowRoot?.activeElement) el = el.shadowRoot.activeElement;
    if (!el || el === document.body) return null;
    const h = el as HTMLElement;
    const act = h.dataset['act'];
    if (act === 'copy') return `copy:${h.dataset['id']}`;
    if (act === 'hint') return `hint:${h.dataset['hint']}`;
    if (act === 'zone') return `zone:${h.dataset['zone']}`;
    if (act) return act;
    return h.getAttribute('aria-label') ?? h.getAttribute('data-open') ?? h.textContent;
  });
}

/** Presses Tab n times and gives where the keyboard was after each. */
async function tabs(page: Page, n: number, key = 'Tab'): Promise<(string | null)[]> {
  const out: (string | null)[] = [];
  for (let i = 0; i < n; i++) {
    await page.keyboard.press(key);
    out.push(await focused(page));
  }
  return out;
}

function ring(page: Page): Promise<string> {
  return page.evaluate(() => {
    let el: Element | null = document.activeElement;
    while (el?.shadowRoot?.activeElement) el = el.shadowRoot.activeElement;
    const s = getComputedStyle(el!);
    return `${s.outlineStyle} ${s.outlineWidth}`;
  });
}

test('popup: Tab runs header, clock, field, samples, card and footer, with a ring; Escape hides', async () => {
  const hp = await openHostPage(browser, 'popup', {
    time: NOW,
    viewport: { width: 380, height: 600 },
  });
  const p = hp.page;
  await p.getByRole('textbox', { name: 'Timestamp or date' }).waitFor();
  await p.waitForFunction(() => document.activeElement?.tagName === 'INPUT');
  // from the field back to the top of the panel, then forward through everything
  assert.deepEqual(await tabs(p, 3, 'Shift+Tab'), ['copy-now', 'copy-now', 'settings']);
  const order = await tabs(p, 16);
  assert.deepEqual(order.slice(0, 8), [
    'copy-now',
    'copy-now',
    'Timestamp or date',
    'hint:1730793600',
    'hint:1730793600123',
    'hint:2024-11-05T08:00:00Z',
    'hint:Tue, 05 Nov 2024 08:00:00 GMT',
    'hint:2024年11月5日 16:00',
  ]);
  // the card's own controls follow, then the footer's link
  assert.deepEqual(order.slice(8), [
    'pick-display',
    'zone:UTC',
    'copy:s',
    'copy:ms',
    'copy:iso-utc',
    'copy:iso',
    'more',
    'signin',
  ]);
  assert.equal(await ring(p), 'solid 2px');
  assert.deepEqual(await tabs(p, 1, 'Shift+Tab'), ['more']);
  assert.equal(await ring(p), 'solid 2px');

  // the gear from the keyboard: the settings view starts on Back, which leads to the field again
  await p.getByRole('button', { name: 'Settings' }).focus();
  await p.keyboard.press('Enter');
  await p.getByText('This computer').waitFor();
  assert.equal(await focused(p), 'back');
  assert.deepEqual(await tabs(p, 1), ['zone']);
  // the default-zone picker: Escape closes it and the keyboard is back on its button
  await p.keyboard.press('Enter');
  const search = p.getByRole('combobox', { name: 'Search time zones' });
  await search.waitFor();
  await p.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
  await p.keyboard.press('Escape');
  assert.equal(await search.count(), 0);
  assert.equal(await focused(p), 'zone');
  assert.equal((await hp.calls('hide_popup')).length, 0, 'the picker kept its Escape');
  // a pick from the keyboard also hands the keyboard back
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
  await p.keyboard.type('tokyo');
  await p.keyboard.press('Enter');
  assert.equal(
    (await waitForCall(hp, 'set_settings')).args!['value']!['zone' as never],
    'Asia/Tokyo',
  );
  assert.equal(await focused(p), 'zone');

  await p.keyboard.press('Escape');
  await waitForCall(hp, 'hide_popup');
  assert.deepEqual(hp.errors, []);
  await hp.close();
});

async function cardWindow(settings: Record<string, unknown> = {}): Promise<HostPage> {
  const hp = await openHostPage(browser, 'card', { time: NOW, host: { settings } });
  await hp.page.waitForFunction(
    () => Object.keys((window as any).__fakeHost.state.listeners).length === 3,
  );
  return hp;
}

const SELECTION = {
  text: '1730793600',
  anchor: { x: 300, y: 200, w: 80, h: 16 },
  force: true,
  alt: false,
  app: { id: '', name: 'xterm' },
};

test('card window: the shortcut’s card says its headline; given the keyboard, it starts on the copy rows', async () => {
  const hp = await cardWindow();
  const p = hp.page;
  const live = p.locator('marlowen-card').getByRole('status');
  await hp.emit('selection', SELECTION);
  await waitForCall(hp, 'place_card');
  // said again once the host has shown the window (the region may have changed while hidden)
  await p.waitForFunction(
    () =>
      document.querySelector('marlowen-card')!.shadowRoot!.querySelector('[role="status"]')!
        .textContent !== '',
  );
  assert.equal(
    await live.textContent(),
    'Tuesday, November 5, 2024, 09:00:00, Berlin UTC+1, 4 hours ago',
  );
  assert.equal(await p.getByRole('heading', { level: 1 }).count(), 1);

  // the window is not focused until the host gives it the keyboard
  assert.equal(await focused(p), null);
  await p.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  assert.equal(await focused(p), 'copy:s');
  assert.deepEqual(await tabs(p, 2), ['copy:ms', 'copy:iso-utc']);
  await p.keyboard.press('Enter');
  assert.equal((await waitForCall(hp, 'write_clipboard')).args!['text'], '2024-11-05T08:00:00Z');
  assert.equal(await focused(p), 'copy:iso-utc');
  await p.keyboard.press('Escape');
  await waitForCall(hp, 'hide_card');

  // a pill takes the keyboard itself, and Enter opens the card
  await hp.emit('selection', { ...SELECTION, force: false });
  await waitForCall(hp, 'place_card', (c) => c.args!['pill'] === true);
  await p.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  assert.equal(await focused(p), 'Show the time card');
  await hp.clearCalls();
  await p.keyboard.press('Enter');
  await waitForCall(hp, 'place_card', (c) => c.args!['pill'] === false);
  assert.deepEqual(hp.errors, []);
  await hp.close();
});

test('welcome: a sample’s button opens the card with the keyboard in it; Escape gives it back', async () => {
  const hp = await openHostPage(browser, 'welcome', {
    time: NOW,
    viewport: { width: 640, height: 760 },
  });
  const p = hp.page;
  await p.getByText('Marlowen is ready.').waitFor();
  await waitForCall(hp, 'get_settings');
  const first = p.getByRole('button', { name: 'Show 1730793600 in the card' });
  assert.equal(await first.isVisible(), true, 'in the page, though drawn only once focused');
  assert.deepEqual(await tabs(p, 3), [
    'Show 1730793600 in the card',
    'Show 2024-11-05T08:00:00.123Z in the card',
    'Show 2024-11-05 16:00:00 in the card',
  ]);
  assert.equal(await ring(p), 'solid 2px');
  await tabs(p, 2, 'Shift+Tab');
  await p.keyboard.press('Enter');
  await p.locator('marlowen-card').waitFor({ state: 'visible' });
  assert.equal(await focused(p), 'copy:s');
  await p.keyboard.press('Tab');
  await p.keyboard.press('Enter');
  assert.equal((await waitForCall(hp, 'write_clipboard')).args!['text'], '1730793600000');
  await p.keyboard.press('Escape');
  assert.equal(await p.locator('marlowen-card').isVisible(), false);
  assert.equal(await focused(p), 'Show 1730793600 in the card');
  assert.deepEqual(hp.errors, []);
  await hp.close();
});
