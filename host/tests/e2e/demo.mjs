// `make demo`: the program on a private virtual desktop beside a terminal holding a few log
// lines; a double-click and a drag made with the mouse, a click on the pill, and screenshots of
// the pill and of the card over the terminal. Prints the paths of the pictures.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Desktop, App, makeHome, sleep, waitFor } from './harness.mjs';
import { cell, click, doubleClick, drag } from './pointer.mjs';

const out = resolve(process.argv[2] ?? 'demo');
mkdirSync(out, { recursive: true });

const LINES = [
  '$ tail -n 3 /var/log/app.log',
  'created_at=1730793600 user=ada action=login',
  '2024-11-05T16:00:00Z GET /health 200 3ms',
  'Nov  5 16:00:01 web-1 sshd[812]: Accepted publickey for ada',
];
const BACKGROUND = { x: 1150, y: 250 };

const desktop = await Desktop.start();
const home = makeHome();
let app;
try {
  // Not a first run: no welcome window over the terminal.
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify({ zone: 'Europe/Berlin' }));
  app = await App.launch(desktop, home);
  const terminal = await desktop.terminal(LINES);
  await sleep(2500); // the pages load; the terminal prints its lines

  const shots = [];
  const shoot = async (name) => {
    await sleep(400); // the pill's and the card's entrance
    shots.push(await desktop.screenshot(join(out, name)));
  };
  const cardShown = (check) =>
    waitFor(async () => {
      const i = await app.info('card');
      return i.mapped && check(i) ? i : undefined;
    }, 'the card window');

  // A double-click on the epoch: the pill beside it.
  await doubleClick(desktop, await cell(desktop, terminal, 1, 15));
  await cardShown(() => true);
  await shoot('pill-epoch.png');
  await click(desktop, BACKGROUND);
  await app.waitMapped('card', false);
  await sleep(500);

  // A drag across the ISO date: the pill again; its click opens the card.
  await drag(desktop, await cell(desktop, terminal, 2, 0), await cell(desktop, terminal, 2, 20));
  const pill = await cardShown(() => true);
  await shoot('pill-date.png');
  await click(desktop, { x: pill.x + Math.round(pill.w / 2), y: pill.y + Math.round(pill.h / 2) });
  await cardShown((i) => i.w > 250 && i.h > 150);
  await shoot('card-date.png');

  for (const shot of shots) console.log(shot);
} finally {
  await app?.stop();
  await desktop.stop();
  home.remove();
}
