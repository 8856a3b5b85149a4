import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { MANAGE_URL, manageUrl } from '../../../src/desktop/account-page.ts';
import { isBrowser } from '../../../src/desktop/browsers.ts';
import { rejectionText } from '../../../src/desktop/error-reporting.ts';
import { platformOf } from '../../../src/desktop/platform.ts';
import { SITE_PREFIX } from '../../../src/ui/site.ts';

const web = fileURLToPath(new URL('../../..', import.meta.url));

test('platform string', () => {
  const cases: [string, string][] = [
    ['MacIntel', 'mac'],
    ['Win32', 'windows'],
    ['Linux x86_64', 'linux'],
    ['', 'linux'],
    ['Macintosh; Win', 'mac'],
  ];
  for (const [s, want] of cases) assert.equal(platformOf(s), want, s);
});

// The same table as the host's rule runs.
test('browsers are recognised by id or by name, as the host recognises them', () => {
  const table = JSON.parse(readFileSync(`${web}/../shared/browser-cases.json`, 'utf8')) as {
    cases: { app: unknown; browser: boolean }[];
  };
  assert.ok(table.cases.length > 0);
  for (const { app, browser } of table.cases) {
    assert.equal(isBrowser(app as never), browser, JSON.stringify(app));
  }
  assert.equal(isBrowser(undefined), false);
});

test('the generated browser list is up to date with the shared one', () => {
  const r = spawnSync(process.execPath, ['scripts/gen-browsers.mjs', '--check'], {
    cwd: web,
    encoding: 'utf8',
  });
  assert.equal(r.status, 0, r.stderr);
});

test('rejection text prefers the stack', () => {
  const e = new Error('boom');
  assert.equal(rejectionText(e), e.stack);
  assert.equal(rejectionText('plain'), 'plain');
  assert.equal(rejectionText(undefined), 'undefined');
  assert.equal(rejectionText({ stack: '' }), '[object Object]');
});

test('site prefix is a 25-character HTTPS origin followed by /', () => {
  assert.equal(SITE_PREFIX.length, 25);
  assert.match(SITE_PREFIX, /^https:\/\/[^/]+\/$/);
});

test('the account page lies on the service the host names, and nowhere without a host', () => {
  assert.equal(
    manageUrl('https://accounts.example.com'),
    'https://accounts.example.com/account/marlowen',
  );
  assert.equal(manageUrl(undefined), undefined);
  // Node has no host: no copy of an origin stands in for it.
  assert.equal(MANAGE_URL, undefined);
});
