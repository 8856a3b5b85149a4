import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { launch, resultPath } from '../harness.ts';
import { openHostPage, waitForCall, type HostConfig, type HostPage } from './fake-host.ts';

let browser: Browser;
before(async () => {
  browser = await launch();
});
after(() => browser?.close());

// 2024-11-05T12:00:00Z: the samples are then a few hours old.
const NOW = Date.UTC(2024, 10, 5, 12);
const ANCHOR = { x: 300, y: 200, w: 80, h: 16 };

function selection(text: string, extra: Record<string, unknown> = {}) {
  return {
    text,
    anchor: ANCHOR,
    force: false,
    alt: false,
    app: { id: '', name: 'code' },
    ...extra,
  };
}

async function open(host: HostConfig = {}): Promise<HostPage> {
  const hp = await openHostPage(browser, 'card', { time: NOW, host });
  await waitForCall(hp, 'get_settings');
  // listeners are in place once the script has subscribed; a tick after get_settings is enough
  await hp.page.waitForFunction(() => document.getElementById('wrap') !== null);
  await hp.page.waitForFunction(
    () => Object.keys((window as any).__fakeHost.state.listeners).length === 3,
  );
  return hp;
}

/** Commands sent after the start-up get_settings, without js_log noise. */
async function sent(hp: HostPage): Promise<string[]> {
  return (await hp.calls()).map((c) => c.cmd).filter((c) => c !== 'get_settings');
}

async function settle(hp: HostPage): Promise<void> {
  // two animation frames: the resize observer reports after layout
  await hp.page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null)))),
  );
}

test('a confident selection shows the pill; its click turns it into the card at the same anchor', async () => {
  const hp = await open();
  await hp.emit('selection', selection('1730793600'));
  const pill = await waitForCall(hp, 'place_card');
  assert.equal(pill.args!['pill'], true);
  assert.deepEqual(pill.args!['anchor'], ANCHOR);
  for (const k of ['w', 'h'] as const) {
    const v = pill.args![k] as number;
    assert.ok(Number.isInteger(v) && v >= 38 && v <= 42, `pill ${k} ${v}`);
  }
  assert.equal(await hp.page.locator('marlowen-card').isVisible(), false);

  await hp.clearCalls();
  await hp.page.locator('marlowen-pill').locator('button').click();
  const card = await waitForCall(hp, 'place_card');
  assert.equal(card.args!['pill'], false);
  assert.equal(card.args!['w'], 400);
  assert.ok((card.args!['h'] as number) > 150);
  assert.deepEqual(card.args!['anchor'], ANCHOR);
  assert.equal(await hp.page.locator('marlowen-pill').isVisible(), false);
  const box = await hp.page.locator('#wrap').boundingBox();
  assert.equal(Math.ceil(box!.height), card.args!['h']);
  assert.deepEqual(hp.errors, []);
  await hp.close();
});

test('triggers: instant shows the card at once; modifier only with Alt', async () => {
  const cases: [string, boolean, boolean | undefined][] = [
    ['instant', false, false],
    ['modifier', false, undefined],
    ['modifier', true, false],
    ['button', true, true],
  ];
  for (const [trigger, alt, want] of cases) {
    const hp = await open({ settings: { trigger } });
    await hp.emit('selection', selection('1730793600', { alt }));
    await settle(hp);
    const placed = await hp.calls('place_card');
    const label = `${trigger} alt=${alt}`;
    if (want === undefined) assert.deepEqual(await sent(hp), [], label);
    else {
      assert.equal(placed.length, 1, label);
      assert.equal(placed[0]!.args!['pill'], want, label);
    }
    await hp.close();
  }
});

test('unconfident text hides a shown card; forced, it shows "Nothing to convert"', async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  await hp.emit('selection', selection('hello'));
  await settle(hp);
  assert.deepEqual(await sent(hp), [], 'nothing shown, nothing to hide');

  await hp.emit('selection', selection('1730793600'));
  await waitForCall(hp, 'place_card');
  await hp.clearCalls();
  await hp.emit('selection', selection('hello'));
  await settle(hp);
  assert.deepEqual(await sent(hp), ['hide_card']);

  await hp.clearCalls();
  await hp.emit('selection', selection('hello', { force: true }));
  const placed = await waitForCall(hp, 'place_card');
  assert.equal(placed.args!['pill'], false);
  assert.match(
    await hp.page.locator('marlowen-card [role="dialog"]').innerText(),
    /Nothing to convert/,
  );
  await hp.close();
});

test('a forced selection skips the pill and the Alt rule', async () => {
  const hp = await open({ settings: { trigger: 'modifier' } });
  await hp.emit('selection', selection('1730793600', { force: true }));
  const placed = await waitForCall(hp, 'place_card');
  assert.equal(placed.args!['pill'], false);
  await hp.close();
});

test('a gesture for the text the forced card already shows leaves the card; another text shows its pill', async () => {
  const hp = await open();
  await hp.emit('selection', selection('1730793600', { force: true }));
  assert.equal((await waitForCall(hp, 'place_card')).args!['pill'], false);
  await hp.emit('selection', selection('1730793600'));
  await hp.emit('selection', selection('2024-11-05T08:00:00Z'));
  await waitForCall(hp, 'place_card', (c) => c.args!['pill'] === true);
  const placed = await hp.calls('place_card');
  assert.deepEqual(
    placed.map((c) => c.args!['pill']),
    [false, true],
    'the same text placed nothing; the new one its pill',
  );
  await hp.close();
});

test('the host judges browsers: a selection it sends from one shows whatever inBrowsers says', async () => {
  const hp = await open({ settings: { inBrowsers: false } });
  await hp.emit('selection', selection('1730793600', { app: { name: 'msedge.exe' } }));
  assert.equal((await waitForCall(hp, 'place_card')).args!['pill'], true);
  await hp.close();
});

test('dismiss: the host hid the window; the page sends nothing and forgets what it showed', async () => {
  const hp = await open();
  await hp.emit('dismiss', null);
  await settle(hp);
  assert.deepEqual(await sent(hp), []);

  // A forced card is forgotten: the same text selected again comes up anew, as its pill, where
  // a card still shown would have stayed as it was.
  await hp.emit('selection', selection('1730793600', { force: true }));
  await waitForCall(hp, 'place_card', (c) => c.args!['pill'] === false);
  await hp.clearCalls();
  await hp.emit('dismiss', null);
  await settle(hp);
  assert.deepEqual(await sent(hp), [], 'no hide_card: the host has hidden the window itself');
  await hp.emit('selection', selection('1730793600'));
  assert.equal((await waitForCall(hp, 'place_card')).args!['pill'], true);

  // Nothing is shown after a dismiss: an unconfident selection has nothing to hide.
  await hp.clearCalls();
  await hp.emit('dismiss', null);
  await hp.emit('selection', selection('hello'));
  await settle(hp);
  assert.deepEqual(await sent(hp), []);
  await hp.close();
});

test('Escape and the close button hide; the settings button hides and opens the settings', async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  await hp.emit('selection', selection('1730793600'));
  await waitForCall(hp, 'place_card');
  await hp.clearCalls();
  await hp.page.keyboard.press('Escape');
  await waitForCall(hp, 'hide_card');
  assert.deepEqual(await sent(hp), ['hide_card']);

  for (const [act, want] of [
    ['close', ['hide_card']],
    ['settings', ['hide_card', 'open_popup']],
  ] as const) {
    await hp.emit('selection', selection('1730793600'));
    await waitForCall(hp, 'place_card');
    await settle(hp);
    await hp.clearCalls();
    await hp.page.locator(`marlowen-card [data-act="${act}"]`).click();
    await settle(hp);
    assert.deepEqual(await sent(hp), want, act);
  }
  const [popup] = await hp.calls('open_popup');
  assert.deepEqual(popup!.args, { view: 'settings' });
  await hp.close();
});

test('card_keyboard is asked before the zone chip opens its picker, not for a copy row', async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  await hp.emit('selection', selection('1730793600'));
  await waitForCall(hp, 'place_card');
  await settle(hp);
  await hp.clearCalls();

  const row = hp.page.locator('marlowen-card [data-act="copy"]').first();
  await row.click();
  await waitForCall(hp, 'write_clipboard');
  assert.equal((await hp.calls('card_keyboard')).length, 0);

  const chip = hp.page.locator('marlowen-card [data-act="pick-display"]');
  const box = (await chip.boundingBox())!;
  await hp.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await hp.page.mouse.down();
  await waitForCall(hp, 'card_keyboard');
  assert.equal(await hp.page.locator('marlowen-card input').count(), 0, 'picker not open yet');
  await hp.page.mouse.up();
  await hp.page.locator('marlowen-card input').waitFor();
  // the picker makes the card taller: the window follows
  await waitForCall(hp, 'resize_card');
  await hp.close();
});

test('the copy hook sends write_clipboard; a failed write shows no Copied mark', async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  await hp.emit('selection', selection('1730793600'));
  await waitForCall(hp, 'place_card');
  const row = hp.page.locator('marlowen-card [data-act="copy"][data-id="s"]');
  await row.click();
  const call = await waitForCall(hp, 'write_clipboard');
  assert.deepEqual(call.args, { text: '1730793600' });
  await hp.page.locator('marlowen-card [data-act="copy"][data-id="s"][data-copied]').waitFor();

  await hp.fail('write_clipboard', 'clipboard busy');
  const ms = hp.page.locator('marlowen-card [data-act="copy"][data-id="ms"]');
  await ms.click();
  await waitForCall(hp, 'write_clipboard', (c) => c.args!['text'] === '1730793600000');
  await settle(hp);
  assert.equal(await ms.getAttribute('data-copied'), null);
  await hp.close();
});

test('a settings event that changes the zone re-parses, re-renders and resizes', async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  await hp.emit('selection', selection('1730793600'));
  const first = await waitForCall(hp, 'place_card');
  await settle(hp);
  const card = hp.page.locator('marlowen-card [role="dialog"]');
  assert.match(await card.innerText(), /Berlin/);
  await hp.clearCalls();
  await hp.emit('settings', { zone: 'Asia/Tokyo', trigger: 'instant' });
  const resized = await waitForCall(hp, 'resize_card');
  const text = await card.innerText();
  // 08:00 UTC is 17:00 in Tokyo, and Berlin now joins the other zones as this computer's
  assert.match(text, /Tokyo/);
  assert.match(text, /17:00/);
  assert.match(text, /this computer/);
  assert.notEqual(resized.args!['h'], first.args!['h']);
  assert.deepEqual(await sent(hp), ['resize_card']);
  await hp.close();
});

test('without settings from the host the window never starts, and says why through js_log', async () => {
  const hp = await openHostPage(browser, 'card', {
    time: NOW,
    host: { fail: { get_settings: 'x' } },
  });
  const log = await waitForCall(hp, 'js_log');
  assert.match(String(log.args!['msg']), /^unhandled: x/);
  await hp.emit('selection', selection('1730793600', { force: true })).catch(() => {});
  await settle(hp);
  assert.equal((await hp.calls('place_card')).length, 0);
  await hp.close();
});

test('screenshots of the pill and the card in the transparent window, light and dark', async () => {
  for (const colorScheme of ['light', 'dark'] as const) {
    const hp = await openHostPage(browser, 'card', { time: NOW, colorScheme });
    await waitForCall(hp, 'get_settings');
    await hp.page.waitForFunction(
      () => Object.keys((window as any).__fakeHost.state.listeners).length === 3,
    );
    await hp.emit('selection', selection('1730793600'));
    const pill = await waitForCall(hp, 'place_card');
    await hp.page.waitForTimeout(300);
    await hp.page.screenshot({
      path: resultPath(`card-window-pill-${colorScheme}.png`),
      clip: { x: 0, y: 0, width: pill.args!['w'] as number, height: pill.args!['h'] as number },
      omitBackground: true,
    });
    await hp.clearCalls();
    await hp.page.locator('marlowen-pill button').click();
    const card = await waitForCall(hp, 'place_card');
    await hp.page.waitForTimeout(400);
    await hp.page.screenshot({
      path: resultPath(`card-window-card-${colorScheme}.png`),
      clip: { x: 0, y: 0, width: card.args!['w'] as number, height: card.args!['h'] as number },
      omitBackground: true,
    });
    assert.deepEqual(hp.errors, []);
    await hp.close();
  }
});
