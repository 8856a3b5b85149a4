// The program while it waits, measured from outside on a private virtual desktop: its memory once
// the quiet period has let the pages go, and how soon the first pill and the first card come
// after it. The quiet period is shortened through the environment. Prints each figure beside its
// goal; never fails on a slow machine.

import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { Desktop, App, makeHome, sleep, waitFor, PROGRAM, lineReader } from './harness.mjs';
import { cell, click, doubleClick } from './pointer.mjs';
import { children, pss, webProcesses, webkitMappers } from './processes.mjs';

const TOOL = process.env.PILL_LATENCY ?? join(dirname(PROGRAM), 'pill_latency');
const RUNS = 10;
const QUIET_SECONDS = 2;
// The program gives its heap and its libraries' pages back a few seconds after the pages go.
const GIVE_BACK_MS = 7000;
const SETTINGS = { zone: 'Asia/Kolkata' };
const BACKGROUND = { x: 1150, y: 250 };

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

/** Waits for the pages to be let go and for what they held to be given back. */
async function quiet(app) {
  await waitFor(
    () => webProcesses(app.process.pid).length === 0 || undefined,
    'the quiet period to let the pages go',
    60000,
  );
  await sleep(GIVE_BACK_MS);
}

const desktop = await Desktop.start();
desktop.env.MARLOWEN_IDLE_AFTER = String(QUIET_SECONDS);
const home = makeHome();
let timer;
try {
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, JSON.stringify(SETTINGS));
  const terminal = await desktop.terminal([`created_at=1730793600 user=ada`]);
  await sleep(700);
  const epoch = await cell(desktop, terminal, 0, 14);
  const app = await App.launch(desktop, home);
  await waitFor(() => webProcesses(app.process.pid).length > 0 || undefined, 'the pages');
  await desktop.activate(terminal);
  const tool = spawn(TOOL, [app.windows.card], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  timer = tool;
  const { next } = lineReader(tool.stdout);
  if ((await next(5000)) !== 'ready') throw new Error('pill_latency did not start');

  await quiet(app);
  const idleMappers = webkitMappers();
  const idle = [app.process.pid, ...children(app.process.pid)].map((p) => ({
    name: readFileSync(`/proc/${p}/comm`, 'utf8').trim(),
    mb: pss(p) / 1024,
  }));

  const pills = [];
  const pillsInUse = [];
  for (let i = 0; i < RUNS; i++) {
    await quiet(app);
    await doubleClick(desktop, epoch);
    pills.push(Number(await next(10000)));
    await click(desktop, BACKGROUND);
    await app.waitMapped('card', false, 5000);
    await sleep(500); // past the double-click time
    // While the pages are still up: the pill as it comes in use.
    await doubleClick(desktop, epoch);
    pillsInUse.push(Number(await next(5000)));
    await click(desktop, BACKGROUND);
    await app.waitMapped('card', false, 5000);
  }

  // The epoch is the selection the shortcut reads.
  const cards = [];
  for (let i = 0; i < RUNS; i++) {
    await quiet(app);
    await desktop.x('xdotool', 'key', 'alt+shift+e');
    cards.push(Number(await next(10000)));
    await desktop.x('xdotool', 'key', 'Escape');
    await app.waitMapped('card', false, 5000).catch(() => click(desktop, BACKGROUND));
  }
  await app.stop();

  const total = idle.reduce((sum, p) => sum + p.mb, 0);
  const fmt = (ms) => `${ms.toFixed(0)} ms`;
  console.log(
    `after the quiet period (Xvfb, xfwm4, xterm; ${idleMappers} processes mapped WebKit, the program alone)`,
  );
  console.log(
    `  idle, program and all its processes: ${total.toFixed(1)} MB PSS (${idle.map((p) => `${p.name} ${p.mb.toFixed(1)}`).join(', ')})   goal: ≤ 80 MB`,
  );
  console.log(
    `  first pill, release -> pill mapped, ${RUNS} runs: median ${fmt(percentile(pills, 50))}, 95th percentile ${fmt(percentile(pills, 95))}   goal: 95th percentile ≤ 400 ms`,
  );
  console.log(
    `  first card, Alt+Shift+E -> card mapped, ${RUNS} runs: median ${fmt(percentile(cards, 50))}, 95th percentile ${fmt(percentile(cards, 95))}   goal: 95th percentile ≤ 700 ms`,
  );
  console.log(
    `  pill while in use (the pages up), ${RUNS} runs: median ${fmt(percentile(pillsInUse, 50))}, 95th percentile ${fmt(percentile(pillsInUse, 95))}   goal: 95th percentile ≤ 120 ms`,
  );
} finally {
  timer?.kill();
  await desktop.stop();
  home.remove();
}
