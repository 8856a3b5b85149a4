// Benchmarks of the selection road under Wayland sessions (headless Sway and GNOME Shell): from a new PRIMARY
// selection in a native program to the pill's window mapped, settle time included, and the
// program's CPU time while nothing happens. Prints each figure beside its goal; never fails on
// a slow machine.

import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { makeHome, sleep, PROGRAM, lineReader } from './harness.mjs';
import { GnomeDesktop, SwayDesktop, WaylandApp, ownHome, asUser } from './wayland.mjs';

const TOOL = process.env.MAP_CLOCK ?? join(dirname(PROGRAM), 'map_clock');
const SELECTIONS = 30;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function cpuTicks(pid) {
  let all = 0;
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    all += Number(fields[11]) + Number(fields[12]);
  }
  return all;
}

/** The selection road on one desktop: `scene` readies the program and a native selection's
 * place, and returns what the selections are made on. */
async function bench(name, desktop, scene) {
  await desktop.open();
  const home = ownHome(makeHome());
  let tool;
  try {
    const app = await WaylandApp.launch(desktop, home);
    await app.waitMapped('welcome');
    await scene(app);

    const [cmd, args] = asUser(TOOL, [app.windows.card]);
    tool = spawn(cmd, args, { env: desktop.env, stdio: ['ignore', 'pipe', 'inherit'] });
    const { next, clear } = lineReader(tool.stdout);
    if ((await next(5000)) !== 'ready') throw new Error('map_clock did not start');

    const times = [];
    for (let i = 0; i < SELECTIONS; i++) {
      // A word first: it sends the pill away and shows nothing.
      await desktop.selectPrimary('hello');
      await app.waitMapped('card', false, 5000);
      await sleep(300);
      clear();
      // Both clocks are the system's monotonic one; the moment is taken before the selecting
      // client starts, so the figure also holds that client's start.
      const start = process.hrtime.bigint();
      await desktop.selectPrimary(String(1730793600 + i));
      const mapped = await next(5000);
      if (mapped !== undefined) times.push(Number(BigInt(mapped) - start) / 1e6);
    }
    times.sort((a, b) => a - b);
    const p50 = percentile(times, 50).toFixed(0);
    const p95 = percentile(times, 95).toFixed(0);
    console.log(
      `${name}: selection to pill mapped (settle time included), ${times.length}/${SELECTIONS} ` +
        `selections: p50 ${p50} ms, p95 ${p95} ms (goal: p95 < 250 ms)`,
    );

    await desktop.selectPrimary('hello');
    await sleep(2000);
    const before = cpuTicks(app.process.pid);
    await sleep(10000);
    const used = cpuTicks(app.process.pid) - before;
    console.log(`${name}: CPU while idle for 10 s: ${used} clock ticks (goal: 0, no polling)`);
    await app.stop();
  } finally {
    tool?.kill();
    await desktop.stop();
    home.remove();
  }
}

await bench('Sway', new SwayDesktop(), async (app) => {
  await sleep(3000);
  await app.desktop.foot(['created 1730793600 ok']);
});

if (GnomeDesktop.available) {
  // GNOME as a user has it set up: the extension installed and running.
  await bench('GNOME', new GnomeDesktop(), async (app) => {
    await app.desktop.hideOverview();
    await app.desktop.installExtension();
    await app.desktop.closeWindows('Welcome to Marlowen');
    await app.waitMapped('welcome', false);
    await sleep(2000);
    await app.desktop.pointTo(700, 500);
  });
} else {
  console.log('GNOME: not measured (needs root for a private mount namespace)');
}
