import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { buildPage, launch, PAGES_DIR } from '../harness.ts';
import { ORIGIN, serveDir } from './fake-host.ts';

let browser: Browser;
let url: string;
before(async () => {
  [browser, url] = await Promise.all([
    launch(),
    buildPage('test/browser/desktop/pages/bridge-page.ts'),
  ]);
});
after(() => browser?.close());

type Host = 'records' | 'rejects' | 'throws' | 'missing';

async function open(host: Host) {
  const context = await browser.newContext();
  await context.addInitScript('(globalThis.__name ??= (fn) => fn);');
  await context.addInitScript((mode: Host) => {
    const w = window as unknown as Record<string, unknown>;
    const logs: string[] = [];
    w['__logs'] = logs;
    if (mode === 'missing') return;
    w['__MARLOWEN__'] = {
      invoke(cmd: string, args: { msg: string }) {
        if (mode === 'throws') throw new Error('bridge broke');
        if (cmd === 'js_log') logs.push(args.msg);
        return mode === 'rejects' ? Promise.reject('no') : Promise.resolve(null);
      },
      listen() {},
    };
  }, host);
  await serveDir(context, PAGES_DIR);
  const page = await context.newPage();
  const pageErrors: string[] = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.goto(`${ORIGIN}/${url.split('/').pop()}`);
  const logs = () => page.evaluate(() => (window as unknown as { __logs: string[] }).__logs);
  return { context, page, logs, pageErrors };
}

test('uncaught errors and unhandled rejections are sent with js_log', async () => {
  const { context, page, logs } = await open('records');
  await page.evaluate(() => {
    (window as any).throwLater();
    void Promise.reject(new Error('lost'));
    void Promise.reject('plain reason');
  });
  await page.waitForFunction(() => (window as any).__logs.length >= 3);
  const [err, rej1, rej2] = await logs();
  assert.match(
    err!,
    /^Uncaught Error: kaboom @ http:\/\/marlowen\.localhost\/.*bridge-page\.js:\d+$/,
  );
  assert.match(rej1!, /^unhandled: Error: lost\n\s+at /);
  assert.equal(rej2, 'unhandled: plain reason');
  await context.close();
});

test('a report never raises, whatever the bridge does', async () => {
  for (const host of ['rejects', 'throws', 'missing'] as const) {
    const { context, page, pageErrors } = await open(host);
    const result = await page.evaluate(() => {
      (window as any).report('direct');
      void Promise.reject(new Error('lost'));
      return 'survived';
    });
    assert.equal(result, 'survived');
    await page.waitForTimeout(100);
    // Only the rejection itself may surface, never a second failure from reporting it.
    assert.deepEqual(
      pageErrors.filter((m) => !m.includes('lost')),
      [],
      host,
    );
    await context.close();
  }
});
