// Memory over use, measured from outside on a private virtual desktop: the program and its web
// processes after start, after many gestures with the card opened on every tenth, and after a
// minute idle; then the same gestures again with the pages let go and made again after each
// tenth of them (a quiet period shortened through the environment). Prints each figure beside
// its goal; never fails on a slow machine.

import { mkdirSync, writeFileSync } from 'node:fs';
import { Desktop, App, makeHome, sleep, waitFor } from './harness.mjs';
import { cell, click, doubleClick } from './pointer.mjs';
import { programPss, webProcesses, webkitMappers } from './processes.mjs';

const GESTURES = Number(process.env.MEMORY_GESTURES ?? 1000);
const BACKGROUND = { x: 1150, y: 250 };
// With the quiet period shortened: the pages go and come back ten times over the gestures.
const CYCLE_EVERY = Math.max(1, Math.round(GESTURES / 10));
const QUIET_SECONDS = 2;
// The program gives its heap and its libraries' pages back a few seconds after the pages go.
const GIVE_BACK_MS = 7000;

/** Double-clicks on the epoch, opening the card on every tenth pill. */
async function gestures(desktop, app, epoch, count, tally) {
  for (let i = 0; i < count; i++) {
    await doubleClick(desktop, epoch);
    try {
      const pill = await app.waitMapped('card', true, 5000);
      if (i % 10 === 9) {
        await click(desktop, { x: pill.x + pill.w / 2, y: pill.y + pill.h / 2 });
        await waitFor(async () => (await app.info('card')).w > 200, 'the card', 3000);
        tally.cards++;
        await sleep(400);
      }
    } catch {
      tally.missed++;
    }
    await click(desktop, BACKGROUND);
    await app.waitMapped('card', false, 3000).catch(() => {});
    await sleep(450); // past the double-click time: the next click starts afresh
  }
}

const desktop = await Desktop.start();
const homes = [];
async function scene() {
  const home = makeHome();
  homes.push(home);
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify({ zone: 'Asia/Kolkata' }));
  const app = await App.launch(desktop, home);
  await sleep(8000); // pages loaded, start-up work done
  return app;
}
const mb = (v) => `${v.toFixed(1)} MB`;
try {
  const terminal = await desktop.terminal([`created_at=1730793600 user=ada`]);
  await sleep(700);
  const epoch = await cell(desktop, terminal, 0, 14);
  const app = await scene();
  await desktop.activate(terminal);
  const mappers = webkitMappers();
  const started = programPss(app.process.pid);
  const tally = { cards: 0, missed: 0 };
  await gestures(desktop, app, epoch, GESTURES, tally);
  const used = programPss(app.process.pid);
  const usedMappers = webkitMappers();
  await sleep(60000);
  const idle = programPss(app.process.pid);
  const idleMappers = webkitMappers();
  await app.stop();

  // Another program's WebKit processes share the library's pages and lower the figures beside it.
  console.log(
    `memory over use (program and web processes, PSS; processes mapping WebKit: ${mappers} at the start, ${usedMappers} after the gestures, ${idleMappers} after the idle minute)`,
  );
  console.log(
    `  after start ${mb(started)}; after ${GESTURES} gestures (${tally.cards} cards opened, ` +
      `${tally.missed} without a pill) ${mb(used)}; after a minute idle ${mb(idle)}`,
  );
  console.log(
    `  growth over the run: ${mb(Math.max(used, idle) - started)}   goal: no more than 10 MB`,
  );

  // The same gestures, the pages let go and made again between every hundred.
  desktop.env.MARLOWEN_IDLE_AFTER = String(QUIET_SECONDS);
  const cycling = await scene();
  await desktop.activate(terminal);
  const cycled = { cards: 0, missed: 0 };
  const quiet = [];
  const inUse = [];
  for (let done = 0; done < GESTURES; done += CYCLE_EVERY) {
    await waitFor(
      () => webProcesses(cycling.process.pid).length === 0 || undefined,
      'the quiet period to let the pages go',
      60000,
    );
    await sleep(GIVE_BACK_MS);
    quiet.push(programPss(cycling.process.pid));
    await gestures(desktop, cycling, epoch, Math.min(CYCLE_EVERY, GESTURES - done), cycled);
    inUse.push(programPss(cycling.process.pid));
  }
  await cycling.stop();
  const steps = (values) => values.map((v) => v.toFixed(1)).join(', ');
  const jump = Math.max(0, ...quiet.slice(1).map((v, i) => v - quiet[i]));
  console.log(
    `memory over use with quiet periods between every ${CYCLE_EVERY} gestures (${cycled.cards} cards opened, ${cycled.missed} without a pill)`,
  );
  console.log(`  quiet, the program alone (MB): ${steps(quiet)}`);
  console.log(`  in use, program and web processes (MB): ${steps(inUse)}`);
  console.log(
    `  growth over the run: quiet ${mb(quiet[quiet.length - 1] - quiet[0])}, in use ${mb(inUse[inUse.length - 1] - inUse[0])}; largest step between quiet periods ${mb(jump)}   goal: no more than 10 MB, no jump`,
  );
} finally {
  await desktop.stop();
  for (const home of homes) home.remove();
}
