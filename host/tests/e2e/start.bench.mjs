// Start-up time and idle memory of the desktop program, measured from outside on a private
// virtual desktop. Prints each figure beside its goal; never fails on a slow machine.

import { spawn } from 'node:child_process';
import { Desktop, App, PROGRAM, makeHome, sleep } from './harness.mjs';
import { children, pss } from './processes.mjs';

const RUNS = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/**
 * From the start to the card page ready for a selection: with a timestamp in PRIMARY, the shortcut
 * is pressed every 100 ms until the card window maps.
 */
async function startToCard(desktop) {
  const home = makeHome();
  const app = new App(desktop, home);
  const started = performance.now();
  const child = spawn(PROGRAM, [], { env: app.env, stdio: 'ignore' });
  let elapsed;
  try {
    for (let i = 0; i < 150 && elapsed === undefined; i++) {
      await desktop.x('xdotool', 'key', 'alt+shift+e');
      for (const id of await desktop.windowsOf('^Marlowen$', '--onlyvisible', '--name')) {
        if ((await desktop.prop(id, 'WM_WINDOW_ROLE')).includes('"card"')) {
          elapsed = performance.now() - started;
        }
      }
      await sleep(100);
    }
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.on('exit', r));
    home.remove();
  }
  return elapsed;
}

const desktop = await Desktop.start();
try {
  const starts = [];
  let memory = [];
  for (let run = 0; run < RUNS; run++) {
    const home = makeHome();
    const started = performance.now();
    // Resolves once the three windows and the tray icon exist.
    const app = await App.launch(desktop, home);
    starts.push(performance.now() - started);
    if (run === RUNS - 1) {
      await sleep(8000); // idle: pages loaded, start-up work done
      const pids = [app.process.pid, ...children(app.process.pid)];
      memory = pids.map((pid) => ({ pid, kb: pss(pid) }));
    }
    await app.stop();
    home.remove();
  }
  await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
  const cards = [];
  for (let run = 0; run < 3; run++) cards.push(await startToCard(desktop));
  const total = memory.reduce((sum, m) => sum + m.kb, 0) / 1024;
  console.log(
    `desktop start to tray icon and three windows: median ${median(starts).toFixed(0)} ms over ${RUNS} starts (goal < 1000 ms)`,
  );
  const shown = cards.filter((t) => t !== undefined);
  console.log(
    shown.length === cards.length
      ? `desktop start to the card page ready for its first selection: median ${median(shown).toFixed(0)} ms over ${cards.length} starts (goal < 1500 ms)`
      : `desktop start to the card page ready: the card never showed in ${cards.length - shown.length} of ${cards.length} starts`,
  );
  console.log(
    `desktop idle memory, program and web processes (${memory.length}): ${total.toFixed(1)} MB PSS (goal < 150 MB)`,
  );
} finally {
  await desktop.stop();
}
