// Memory over use, measured from outside on a private virtual desktop: the program and its web
// processes after start, after many gestures with the card opened on every tenth, and after a
// minute idle. Prints each figure beside its goal; never fails on a slow machine.

import { mkdirSync, writeFileSync } from 'node:fs';
import { Desktop, App, makeHome, sleep, waitFor } from './harness.mjs';
import { cell, click, doubleClick } from './pointer.mjs';
import { programPss, webkitMappers } from './processes.mjs';

const GESTURES = Number(process.env.MEMORY_GESTURES ?? 1000);
const BACKGROUND = { x: 1150, y: 250 };

const desktop = await Desktop.start();
const home = makeHome();
try {
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify({ zone: 'Asia/Kolkata' }));
  const terminal = await desktop.terminal([`created_at=1730793600 user=ada`]);
  await sleep(700);
  const epoch = await cell(desktop, terminal, 0, 14);
  const app = await App.launch(desktop, home);
  await sleep(8000); // pages loaded, start-up work done
  await desktop.activate(terminal);
  const mappers = webkitMappers();
  const started = programPss(app.process.pid);

  let cards = 0;
  let missed = 0;
  for (let i = 0; i < GESTURES; i++) {
    await doubleClick(desktop, epoch);
    try {
      const pill = await app.waitMapped('card', true, 3000);
      if (i % 10 === 9) {
        await click(desktop, { x: pill.x + pill.w / 2, y: pill.y + pill.h / 2 });
        await waitFor(async () => (await app.info('card')).w > 200, 'the card', 3000);
        cards++;
        await sleep(400);
      }
    } catch {
      missed++;
    }
    await click(desktop, BACKGROUND);
    await app.waitMapped('card', false, 3000).catch(() => {});
    await sleep(450); // past the double-click time: the next click starts afresh
  }
  const used = programPss(app.process.pid);
  const usedMappers = webkitMappers();
  await sleep(60000);
  const idle = programPss(app.process.pid);
  const idleMappers = webkitMappers();
  await app.stop();

  const mb = (v) => `${v.toFixed(1)} MB`;
  // Another program's WebKit processes share the library's pages and lower the figures beside it.
  console.log(
    `memory over use (program and web processes, PSS; processes mapping WebKit: ${mappers} at the start, ${usedMappers} after the gestures, ${idleMappers} after the idle minute)`,
  );
  console.log(
    `  after start ${mb(started)}; after ${GESTURES} gestures (${cards} cards opened, ` +
      `${missed} without a pill) ${mb(used)}; after a minute idle ${mb(idle)}`,
  );
  console.log(
    `  growth over the run: ${mb(Math.max(used, idle) - started)}   goal: no more than 10 MB`,
  );
} finally {
  await desktop.stop();
  home.remove();
}
