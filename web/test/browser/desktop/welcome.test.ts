import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser, Page } from 'playwright-core';
import { launch, resultPath } from '../harness.ts';
import { openHostPage, waitForCall, type HostConfig, type HostPage } from './fake-host.ts';

let browser: Browser;
before(async () => {
  browser = await launch();
});
after(() => browser?.close());

const NOW = Date.UTC(2024, 10, 5, 12);

async function open(host: HostConfig = {}, colorScheme: 'light' | 'dark' = 'light') {
  const hp = await openHostPage(browser, 'welcome', {
    time: NOW,
    viewport: { width: 640, height: 700 },
    host,
    colorScheme,
  });
  await hp.page.getByText('Marlowen is ready.').waitFor();
  await waitForCall(hp, 'get_settings');
  return hp;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The viewport box of a sample's text. */
function sampleBox(page: Page, text: string): Promise<Box> {
  return page.evaluate((t) => {
    const el = [...document.querySelectorAll('.et-wl-ts')].find((e) => e.textContent === t)!;
    const r = document.createRange();
    r.selectNodeContents(el);
    const b = r.getBoundingClientRect();
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
  }, text);
}

async function boxOf(page: Page, selector: string): Promise<Box> {
  const b = (await page.locator(selector).boundingBox())!;
  return { left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height };
}

async function dblclickSample(hp: HostPage, text: string): Promise<Box> {
  const box = await sampleBox(hp.page, text);
  await hp.page.mouse.dblclick(box.left + 10, (box.top + box.bottom) / 2);
  return box;
}

async function dragSample(hp: HostPage, text: string): Promise<Box> {
  const box = await sampleBox(hp.page, text);
  const y = (box.top + box.bottom) / 2;
  await hp.page.mouse.move(box.left + 1, y);
  await hp.page.mouse.down();
  await hp.page.mouse.move(box.right - 1, y, { steps: 5 });
  await hp.page.mouse.up();
  return box;
}

test('double-clicking the sample number shows the pill; its click shows the card 8 px below', async () => {
  const hp = await open();
  const p = hp.page;
  const box = await dblclickSample(hp, '1730793600');
  await p.locator('marlowen-pill').waitFor({ state: 'visible' });
  const pill = await boxOf(p, 'marlowen-pill');
  assert.ok(
    Math.abs(pill.left - (box.right + 4)) < 0.5,
    `pill left ${pill.left} vs ${box.right + 4}`,
  );
  assert.ok(Math.abs(pill.top - (box.top - 32)) < 0.5, `pill top ${pill.top} vs ${box.top - 32}`);
  assert.equal(await p.locator('marlowen-card').isVisible(), false);

  await p.locator('marlowen-pill button').click();
  await p.locator('marlowen-card').waitFor({ state: 'visible' });
  assert.equal(await p.locator('marlowen-pill').isVisible(), false);
  const card = await boxOf(p, 'marlowen-card');
  assert.ok(
    Math.abs(card.top - (box.bottom + 8)) < 0.5,
    `card top ${card.top} vs ${box.bottom + 8}`,
  );
  assert.ok(Math.abs(card.left - box.left) < 0.5);
  assert.match(
    await p.locator('marlowen-card [role="dialog"]').innerText(),
    /Tuesday, November 5, 2024/,
  );

  // presses inside the card keep it; a press outside hides it
  await p.locator('marlowen-card [data-act="copy"]').first().click();
  await waitForCall(hp, 'write_clipboard');
  assert.equal(await p.locator('marlowen-card').isVisible(), true);
  await p.mouse.click(600, 680);
  assert.equal(await p.locator('marlowen-card').isVisible(), false);
  assert.deepEqual(hp.errors, []);
  await hp.close();
});

test("the card's settings button asks for the popup's settings view", async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  const p = hp.page;
  await dblclickSample(hp, '1730793600');
  await p.locator('marlowen-card').waitFor({ state: 'visible' });
  await p.locator('marlowen-card [data-act="settings"]').click();
  assert.deepEqual((await waitForCall(hp, 'open_popup')).args, { view: 'settings' });
  await hp.close();
});

test('Escape, editable fields, right-button releases and long selections show nothing', async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  const p = hp.page;
  await dblclickSample(hp, '1730793600');
  const card = p.locator('marlowen-card');
  await card.waitFor({ state: 'visible' });
  await p.keyboard.press('Escape');
  assert.equal(await card.isVisible(), false);

  await p.evaluate(() => {
    const box = document.querySelector('.et-wl-box')!;
    box.insertAdjacentHTML(
      'beforeend',
      '<input id="in" value="1730793600" style="width:200px">' +
        '<div id="ce" contenteditable="true">1730793600</div>' +
        `<div id="long" style="user-select:text">${'1730793600 '.repeat(30)}</div>`,
    );
  });
  for (const sel of ['#in', '#ce']) {
    await p.locator(sel).dblclick();
    await p.waitForTimeout(50);
    assert.equal(await card.isVisible(), false, sel);
  }
  await p.locator('#long').click({ clickCount: 3 });
  await p.waitForTimeout(50);
  assert.equal(await card.isVisible(), false, 'longer than 300 characters');

  // a right-button release over a selection
  const box = await sampleBox(p, '1730793600');
  await p.mouse.dblclick(box.left + 10, (box.top + box.bottom) / 2);
  await card.waitFor({ state: 'visible' });
  await p.keyboard.press('Escape');
  await p.mouse.click(box.left + 10, (box.top + box.bottom) / 2, { button: 'right' });
  await p.waitForTimeout(50);
  assert.equal(await card.isVisible(), false);
  await hp.close();
});

test('near the bottom the card goes above the selection; near the right edge it stays inside', async () => {
  const hp = await open({ settings: { trigger: 'instant' } });
  const p = hp.page;
  await p.evaluate(() => {
    document.body.insertAdjacentHTML(
      'beforeend',
      '<div style="position:fixed;bottom:20px;right:10px;user-select:text;font:14px monospace">' +
        '<span id="edge">1730793600</span></div>',
    );
  });
  const b = await p.locator('#edge').boundingBox();
  await p.mouse.dblclick(b!.x + 5, b!.y + b!.height / 2);
  const card = p.locator('marlowen-card');
  await card.waitFor({ state: 'visible' });
  const cb = await boxOf(p, 'marlowen-card');
  assert.ok(Math.abs(cb.bottom - (b!.y - 8)) < 1, `card bottom ${cb.bottom} above ${b!.y}`);
  assert.ok(Math.abs(cb.right - (640 - 8)) < 1, `card right ${cb.right}`);
  await hp.close();
});

test('the platform decides where the program lives and how the shortcut reads', async () => {
  for (const [platform, place, shortcut] of [
    ['Linux x86_64', 'in the top bar', 'Alt+Shift+E'],
    ['Win32', 'in the system tray', 'Alt+Shift+E'],
    ['MacIntel', 'in the menu bar', '⌥⇧E'],
  ] as const) {
    const hp = await open({ platform });
    const text = await hp.page.locator('#app').innerText();
    const classes = await hp.page.evaluate(() =>
      [...document.querySelectorAll('[class]')].flatMap((el) => [...el.classList]),
    );
    assert.deepEqual(
      classes.filter((c) => !c.startsWith('et-')),
      [],
      'style classes begin with et-',
    );
    assert.ok(text.includes(`Marlowen lives ${place}.`), platform);
    assert.ok(text.includes(`${shortcut} opens the card straight away`), platform);
    // only macOS asks about the accessibility permission (here it is already granted)
    const asked = (await hp.calls('ax_status')).length > 0;
    assert.equal(asked, platform === 'MacIntel', platform);
    assert.equal(await hp.page.getByText('Open System Settings').count(), 0, platform);
    await hp.close();
  }
});

test('on macOS without the permission the page asks for it until it is granted', async () => {
  const hp = await openHostPage(browser, 'welcome', {
    time: NOW,
    viewport: { width: 640, height: 700 },
    host: { platform: 'MacIntel', ax: false },
  });
  const p = hp.page;
  const button = p.getByRole('button', { name: 'Open System Settings' });
  await button.waitFor();
  assert.equal(await p.getByText('Marlowen is ready.').count(), 0);
  assert.match(await p.locator('h1').innerText(), /^Allow Marlowen to read selections\.$/);
  await button.click();
  await waitForCall(hp, 'open_ax_settings');
  await p.screenshot({ path: resultPath('welcome-mac-ask-light.png') });

  await p.clock.runFor(2_000);
  assert.equal((await hp.calls('ax_granted')).length, 0, 'not granted yet');
  await p.evaluate(() => {
    (window as any).__fakeHost.state.ax = true;
  });
  await p.clock.runFor(1_000);
  await p.getByText('Marlowen is ready.').waitFor();
  await waitForCall(hp, 'ax_granted');
  assert.equal(await button.count(), 0);
  await p.clock.runFor(3_000);
  assert.equal((await hp.calls('ax_granted')).length, 1, 'asked once, then no more polling');
  assert.deepEqual(hp.errors, []);
  await hp.close();
});

test('screenshots of the welcome window, light and dark, with the card open', async () => {
  for (const scheme of ['light', 'dark'] as const) {
    const hp = await open({}, scheme);
    await hp.page.screenshot({ path: resultPath(`welcome-${scheme}.png`) });
    await dragSample(hp, '2024-11-05T08:00:00.123Z');
    await hp.page.locator('marlowen-pill').waitFor({ state: 'visible' });
    await hp.page.waitForTimeout(300);
    await hp.page.screenshot({ path: resultPath(`welcome-pill-${scheme}.png`) });
    await hp.page.locator('marlowen-pill button').click();
    await hp.page.waitForTimeout(400);
    await hp.page.screenshot({ path: resultPath(`welcome-card-${scheme}.png`) });
    assert.deepEqual(hp.errors, []);
    await hp.close();
  }
});

test('a change made elsewhere is kept by the next change made here, with unknown members', async () => {
  const hp = await open({ settings: { trigger: 'instant', futureKey: [1, { a: 2 }] } });
  const p = hp.page;
  // The popup switches to the 12-hour clock; the host broadcasts the new record.
  await hp.emit('settings', { trigger: 'instant', hour12: true, futureKey: [1, { a: 2 }] });
  await dblclickSample(hp, '1730793600');
  await p.locator('marlowen-card').waitFor({ state: 'visible' });
  await p.locator('marlowen-card [data-act="more"]').click();
  const value = (await waitForCall(hp, 'set_settings')).args!['value'] as Record<string, unknown>;
  assert.equal(value['moreFormats'], true);
  assert.equal(value['hour12'], true);
  assert.deepEqual(value['futureKey'], [1, { a: 2 }]);
  await hp.close();
});
