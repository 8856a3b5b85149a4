import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isBrowser, platformOf, rejectionText } from '../../../src/desktop/bridge.ts';
import { ACCOUNT_BASE, MANAGE_URL, SITE_PREFIX } from '../../../src/ui/site.ts';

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

test('browsers are recognised by id or by name', () => {
  const yes = [
    { name: 'msedge.exe' },
    { name: 'CHROME.EXE' },
    { name: 'arc' },
    { name: 'chromium' },
    { id: 'com.google.Chrome.canary' },
    { id: 'COM.MICROSOFT.EDGEMAC' },
    { id: 'company.thebrowser.Browser' },
    { id: 'org.chromium.Chromium', name: 'whatever' },
    { id: 'x', name: 'google-chrome-stable' },
    { name: 'brave-browser' },
    { name: 'Microsoft-Edge' },
  ];
  const no = [
    undefined,
    null,
    {},
    { name: 'msedge.exe2' },
    { name: 'notepad.exe' },
    { name: 'xchrome' },
    { name: 'chrome.exe.bak' },
    { id: 'comXgoogle.Chrome' },
    { name: 'firefox' },
    { id: 7, name: null },
  ];
  for (const app of yes) assert.equal(isBrowser(app as never), true, JSON.stringify(app));
  for (const app of no) assert.equal(isBrowser(app as never), false, JSON.stringify(app));
});

test('rejection text prefers the stack', () => {
  const e = new Error('boom');
  assert.equal(rejectionText(e), e.stack);
  assert.equal(rejectionText('plain'), 'plain');
  assert.equal(rejectionText(undefined), 'undefined');
  assert.equal(rejectionText({ stack: '' }), '[object Object]');
});

test('site prefix is a 25-character HTTPS origin that every opened URL starts with', () => {
  assert.equal(SITE_PREFIX.length, 25);
  assert.match(SITE_PREFIX, /^https:\/\/[^/]+\/$/);
  assert.ok(`${ACCOUNT_BASE}/`.startsWith(SITE_PREFIX));
  assert.ok(MANAGE_URL.startsWith(SITE_PREFIX));
  assert.ok(MANAGE_URL.endsWith('/account/marlowen'));
});
