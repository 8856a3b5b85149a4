// Quitting while the account service is slow to answer: the synchronisations still on the network
// are stopped, their replies and events go nowhere, and the program ends at once.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:https';
import { readFileSync } from 'node:fs';
import { signIn, useDesktop, waitFor, withTimeout } from './harness.mjs';
import { chooseFromTrayMenu } from './tray.mjs';

const PORT = Number(process.env.MARLOWEN_ACCOUNT_PORT ?? 0);
const ANSWER_AFTER_MS = 3000;

const { desktop, home: freshHome, launch } = useDesktop();
let service;
const asked = [];

before(async () => {
  if (!PORT) return;
  service = createServer(
    {
      key: readFileSync(process.env.MARLOWEN_ACCOUNT_KEY),
      cert: readFileSync(process.env.MARLOWEN_ACCOUNT_CERT),
    },
    (req, res) => {
      asked.push({ method: req.method, url: req.url, at: Date.now() });
      req.resume();
      setTimeout(() => {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ settings: null }));
      }, ANSWER_AFTER_MS);
    },
  );
  await new Promise((resolve) => service.listen(PORT, '127.0.0.1', resolve));
});

after(() => {
  service?.closeAllConnections();
  service?.close();
});

test(
  'quitting during a synchronisation ends the program at once, with status 0 and no critical message',
  { timeout: 180000, skip: PORT ? false : 'needs the stand-in service (scripts/test-e2e)' },
  async () => {
    const home = freshHome();
    signIn(home, 9);
    // The start-up synchronisation, then the popup's own one (its page asks for one as it loads,
    // and it waits for the first to end): the quit comes while the page's call is on the
    // network, so its reply is still to come.
    const app = await launch(home);
    await waitFor(() => asked.length >= 2, "the popup's synchronisation to reach the service");
    // Only what comes after start-up counts here: start-up is not this test's matter.
    const started = app.errorsSince();

    await chooseFromTrayMenu(desktop, app, 4); // "Quit Marlowen"
    const quit = Date.now();
    const ended = await withTimeout(app.process.exited, 15000, 'the program to end');
    const took = Date.now() - quit;
    assert.deepEqual(ended, { code: 0, signal: null });
    assert.ok(took < ANSWER_AFTER_MS, `ended ${took} ms after the quit`);
    assert.doesNotMatch(app.errorsSince(started), /CRITICAL/);
  },
);
