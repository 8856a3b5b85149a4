// Start-up time and idle memory of the desktop program, measured from outside on a private
// virtual desktop. Prints each figure beside its goal; never fails on a slow machine.

import { readFileSync, readdirSync } from 'node:fs';
import { Desktop, App, makeHome, sleep } from './harness.mjs';

const RUNS = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function children(pid) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) found.push(Number(entry), ...children(Number(entry)));
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

/** Proportional set size in kB: shared pages count once across the processes. */
function pss(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  return Number(/^Pss:\s+(\d+) kB/m.exec(text)?.[1] ?? 0);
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
  const total = memory.reduce((sum, m) => sum + m.kb, 0) / 1024;
  console.log(
    `desktop start to tray icon and three windows: median ${median(starts).toFixed(0)} ms over ${RUNS} starts (goal < 1000 ms)`,
  );
  console.log(
    `desktop idle memory, program and web processes (${memory.length}): ${total.toFixed(1)} MB PSS (goal < 150 MB)`,
  );
} finally {
  await desktop.stop();
}
