// Signing in and synchronising through the real program, against a stand-in account service on
// this machine (the e2e build trusts only its certificate) and a stand-in default browser.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { createServer, get } from 'node:https';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { useDesktop, readText, sleep, waitFor } from './harness.mjs';
import { click, scrollToEnd } from './pointer.mjs';
import { standInBrowser } from './browser.mjs';

const PORT = Number(process.env.MARLOWEN_ACCOUNT_PORT ?? 0);
const BASE = `https://127.0.0.1:${PORT}`;

const { desktop, home: freshHome, launch } = useDesktop();
let service;
const requests = [];
let stored = null;

function readBody(req) {
  return new Promise((resolve) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => resolve(body));
  });
}

before(async () => {
  if (!PORT) return;
  service = createServer(
    {
      key: readFileSync(process.env.MARLOWEN_ACCOUNT_KEY),
      cert: readFileSync(process.env.MARLOWEN_ACCOUNT_CERT),
    },
    async (req, res) => {
      const body = await readBody(req);
      requests.push({
        method: req.method,
        url: req.url,
        headers: req.headers,
        body,
        at: Date.now(),
      });
      const json = (status, value) => {
        res.writeHead(status, { 'content-type': 'application/json' });
        res.end(JSON.stringify(value));
      };
      const url = new URL(req.url, BASE);
      if (req.method === 'GET' && url.pathname === '/api/auth/google/start') {
        // As the real service does once the user has chosen an account: back to the program.
        const back = new URL(url.searchParams.get('return'));
        back.searchParams.set('app_state', url.searchParams.get('app_state'));
        back.searchParams.set('code', 'one-time-code');
        res.writeHead(302, { location: back.href });
        return res.end();
      }
      if (req.method === 'POST' && req.url === '/api/apps/token') {
        const { code } = JSON.parse(body);
        if (code !== 'one-time-code') return json(400, { error: 'bad code' });
        return json(200, { token: 'tok-1', user: { name: 'Ada', email: 'ada@example.com' } });
      }
      if (req.url === '/api/apps/marlowen/settings') {
        if (req.headers.authorization !== 'Bearer tok-1') return json(401, {});
        if (req.method === 'PUT') stored = JSON.parse(body).settings;
        return json(200, { settings: stored });
      }
      if (req.method === 'POST' && req.url === '/api/auth/logout') return json(200, {});
      json(404, {});
    },
  );
  await new Promise((resolve) => service.listen(PORT, '127.0.0.1', resolve));
});

after(() => service?.close());

test(
  'signing in through the browser shows the account in the popup, and a change reaches the service about 800 ms later',
  { timeout: 180000, skip: PORT ? false : 'needs the stand-in service (scripts/test-e2e)' },
  async () => {
    const home = freshHome();
    const opened = standInBrowser(home);
    mkdirSync(home.configDir, { recursive: true });
    writeFileSync(home.settingsFile, '{}');
    const app = await launch(home);

    // The settings view, scrolled to its end, where the account section is.
    await app.launchAgain();
    const popup = await app.waitMapped('popup');
    await waitFor(() => app.isFocused('popup'), 'the popup to have the focus');
    await sleep(500);
    await click(desktop, { x: popup.x + 352, y: popup.y + 28 }); // the settings button
    const toEnd = async () => {
      await scrollToEnd(desktop, { x: popup.x + 190, y: popup.y + 300 });
      await sleep(300);
    };
    await sleep(500);
    await toEnd();
    await click(desktop, { x: popup.x + 114, y: popup.y + 520 }); // "Continue with Google"

    // The browser is asked for the service's start page, with the way back to the program.
    const start = new URL((await waitFor(() => readText(opened), 'the start page')).trim());
    assert.equal(start.origin + start.pathname, `${BASE}/api/auth/google/start`);
    assert.equal(start.searchParams.get('app'), 'marlowen');
    const back = new URL(start.searchParams.get('return'));
    assert.equal(back.hostname, '127.0.0.1');
    assert.equal(back.pathname, '/auth');
    const appState = start.searchParams.get('app_state');
    const challenge = start.searchParams.get('challenge');

    // A stranger's callback is turned away.
    const wrong = await fetch(`${back.href}?app_state=forged&code=stolen`);
    assert.equal(wrong.status, 404);
    // The browser follows the start page, and the service sends it back to the program, which
    // answers with its signed-in page.
    const redirect = await new Promise((resolve, reject) => {
      get(start, { ca: readFileSync(process.env.MARLOWEN_ACCOUNT_CERT) }, (res) => {
        res.resume();
        resolve(res.headers.location);
      }).on('error', reject);
    });
    assert.ok(redirect.startsWith(back.href), redirect);
    assert.equal(new URL(redirect).searchParams.get('app_state'), appState);
    const signedIn = await fetch(redirect);
    assert.equal(signedIn.status, 200);

    const accountFile = join(home.configDir, 'account.json');
    const account = await waitFor(() => {
      const text = readText(accountFile);
      return text && JSON.parse(text).token === 'tok-1' ? JSON.parse(text) : undefined;
    }, 'account.json');
    assert.equal(account.email, 'ada@example.com');
    assert.equal(statSync(accountFile).mode & 0o777, 0o600);
    // The code was traded with the secret behind the challenge.
    const exchange = requests.find((r) => r.url === '/api/apps/token');
    const { verifier } = JSON.parse(exchange.body);
    assert.equal(createHash('sha256').update(verifier).digest('base64url'), challenge);
    await waitFor(
      () => requests.some((r) => r.method === 'GET' && r.url === '/api/apps/marlowen/settings'),
      'the first synchronisation',
    );

    // The popup shows the account: its "Manage" link stands where the sign-in button was.
    await sleep(1000);
    await toEnd();
    await click(desktop, { x: popup.x + 122, y: popup.y + 520 });
    await waitFor(
      () => readText(opened)?.includes(`${BASE}/account/marlowen\n`),
      'the account link of the signed-in popup',
    );

    // A change in the settings view goes up by itself.
    await toEnd();
    const changed = Date.now();
    await click(desktop, { x: popup.x + 148, y: popup.y + 66 }); // Appearance: "Dark"
    const put = await waitFor(
      () =>
        requests.find((r) => r.method === 'PUT' && JSON.parse(r.body).settings?.theme === 'dark'),
      'the change to reach the service',
    );
    assert.ok(put.at - changed >= 700, `sent ${put.at - changed} ms after the change`);
    assert.equal(JSON.parse(readText(home.settingsFile)).theme, 'dark');
    await app.stop();
  },
);
