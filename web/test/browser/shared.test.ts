import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { buildPage, launch, openPage } from './harness.ts';

let browser: Browser;
let url: string;
before(async () => {
  [browser, url] = await Promise.all([launch(), buildPage('test/browser/pages/shared.ts')]);
});
after(() => browser?.close());

test('settings rows stack a segmented control under the label at 520 px and narrower', async () => {
  const { page, context, errors } = await openPage(browser, url);
  const dir = (id: string) => page.locator(id).evaluate((e) => getComputedStyle(e).flexDirection);
  assert.equal(await dir('#seg-row'), 'row');
  await page.locator('#form').evaluate((e) => ((e as HTMLElement).style.width = '520px'));
  assert.equal(await dir('#seg-row'), 'column');
  assert.equal(
    await dir('#select-row'),
    'row',
    'rows without a segmented control stay as they are',
  );
  // the pressed segment: accent-soft fill, accent text, weight 600
  const pressed = await page
    .locator('.et-seg button[aria-pressed="true"]')
    .evaluate((e) => [
      getComputedStyle(e).backgroundColor,
      getComputedStyle(e).color,
      getComputedStyle(e).fontWeight,
    ]);
  assert.deepEqual(pressed, ['rgb(252, 233, 221)', 'rgb(151, 76, 1)', '600']);
  assert.equal(
    await page.locator('.et-select').evaluate((e) => getComputedStyle(e).height),
    '32px',
  );
  assert.equal(
    await page.locator('h2').evaluate((e) => getComputedStyle(e).textTransform),
    'uppercase',
  );
  assert.deepEqual(errors, []);
  await context.close();
});
