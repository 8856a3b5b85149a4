// Benchmarks of the selection road on a private virtual desktop, measured from outside the
// program: button release to pill, the first gesture after start, and the watcher's CPU time
// while the pointer moves. Prints each figure beside its goal; never fails on a slow machine.

import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { Desktop, App, makeHome, sleep, PROGRAM, lineReader } from './harness.mjs';
import { cell, click, doubleClick } from './pointer.mjs';

const TOOL = process.env.PILL_LATENCY ?? join(dirname(PROGRAM), 'pill_latency');
const GESTURES = 40;
const LAUNCHES = 3;
// A home zone other than UTC: its formatter is what the first reading used to pay for.
const SETTINGS = { zone: 'Asia/Kolkata' };
const BACKGROUND = { x: 1150, y: 250 };

const desktop = await Desktop.start();
const homes = [];
const children = [];

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function launch() {
  const home = makeHome();
  homes.push(home);
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify(SETTINGS));
  const app = await App.launch(desktop, home);
  // Not a first run: nothing tells from outside when the pages are up, so give them time.
  await sleep(3000);
  return app;
}

/** Times each mapping of the card window after the last button release. */
async function latencies(app) {
  const tool = spawn(TOOL, [app.windows.card], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  children.push(tool);
  const { next } = lineReader(tool.stdout);
  if ((await next(5000)) !== 'ready') throw new Error('pill_latency did not start');
  return { next, stop: () => tool.kill() };
}

/** One double-click on the epoch; resolves with the milliseconds until the pill was mapped. */
async function gesture(app, timer, epoch) {
  await doubleClick(desktop, epoch);
  const ms = Number(await timer.next(3000));
  await click(desktop, BACKGROUND);
  await app.waitMapped('card', false, 3000);
  await sleep(500); // well past the double-click time: the next click starts afresh
  return ms;
}

function cpuTicks(pid) {
  // utime and stime per thread, in clock ticks; the main thread and GLib's named threads aside,
  // the program's unnamed threads are the watcher's two and the idle synchronisation thread.
  let all = 0;
  let unnamed = 0;
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ticks = Number(fields[11]) + Number(fields[12]);
    all += ticks;
    if (name === 'marlowen' && Number(tid) !== pid) unnamed += ticks;
  }
  return { all, unnamed };
}

const lines = [`created_at=1730793600 user=ada`, `2024-11-05T16:00:00Z GET /health 200`];
const terminal = await desktop.terminal(lines);
await sleep(700);
const epoch = await cell(desktop, terminal, 0, 14);

try {
  // The first gesture of each fresh start.
  const firsts = [];
  for (let i = 0; i < LAUNCHES; i++) {
    const app = await launch();
    await desktop.activate(terminal);
    const timer = await latencies(app);
    firsts.push(await gesture(app, timer, epoch));
    timer.stop();
    await app.stop();
  }

  // Many gestures in one run.
  const app = await launch();
  await desktop.activate(terminal);
  const timer = await latencies(app);
  const times = [];
  for (let i = 0; i < GESTURES; i++) {
    const ms = await gesture(app, timer, epoch);
    if (Number.isFinite(ms)) times.push(ms);
  }
  timer.stop();
  times.sort((a, b) => a - b);
  const median = percentile(times, 50);
  const p95 = percentile(times, 95);

  // The pointer wanders over the screen for 10 s while nothing is clicked.
  const moves = [];
  for (let i = 0; i < 500; i++) {
    const x = 100 + ((i * 37) % 1000);
    const y = 100 + ((i * 53) % 500);
    moves.push('mousemove', `${x}`, `${y}`, 'sleep', '0.02');
  }
  const before = cpuTicks(app.process.pid);
  const started = Date.now();
  await desktop.x('xdotool', ...moves);
  const seconds = (Date.now() - started) / 1000;
  const after = cpuTicks(app.process.pid);
  await app.stop();

  const tick = 100; // USER_HZ
  const share = (t) => ((t / tick / seconds) * 100).toFixed(2);
  const fmt = (ms) => `${ms.toFixed(1)} ms`;
  console.log('selection watcher (Xvfb, xfwm4, xterm; measured from outside the program)');
  console.log(
    `  release -> pill mapped, ${times.length} double-clicks: median ${fmt(median)}, ` +
      `95th percentile ${fmt(p95)}   goal: 95th percentile < 120 ms (60 ms of it the settle delay)`,
  );
  console.log(
    `  first gesture after start, ${LAUNCHES} starts: ${firsts.map(fmt).join(', ')}   ` +
      `goal: as quick as the others (median ${fmt(median)})`,
  );
  console.log(
    `  CPU while the pointer moves for ${seconds.toFixed(1)} s: watcher threads ` +
      `${share(after.unnamed - before.unnamed)} % of a core, whole program ` +
      `${share(after.all - before.all)} %   goal: watcher < 1 % of a core`,
  );
} finally {
  for (const child of children) child.kill();
  await desktop.stop();
  for (const home of homes) home.remove();
}
