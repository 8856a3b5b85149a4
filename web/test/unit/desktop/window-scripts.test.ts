import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MANAGE_URL, manageUrl } from '../../../src/desktop/account-page.ts';
import { rejectionText } from '../../../src/desktop/error-reporting.ts';
import { platformOf } from '../../../src/desktop/platform.ts';
import { SITE_PREFIX } from '../../../src/ui/site.ts';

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
