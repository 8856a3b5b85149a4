// Start-up time and idle memory of the desktop program, measured from outside on a private
// virtual desktop. Prints each figure beside its goal; never fails on a slow machine.

import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { Desktop, App, PROGRAM, makeHome, sleep } from './harness.mjs';
import { children, pss, webkitMappers } from './processes.mjs';

const RUNS = 5;
// The web engine alone, with the program's settings: what no page of ours can take away.
const FLOOR = process.env.WEBKIT_FLOOR ?? join(dirname(PROGRAM), 'webkit_floor');
// Long enough for the pages to load and the start-up work to end.
const SETTLE_MS = 8000;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/**
 * From the start to the card page ready for a selection: with a timestamp in PRIMARY, the shortcut
 * is pressed every 100 ms until the card window maps.
 */
async function startToCard(desktop) {
  let started;
  return withProgram(
    desktop,
    PROGRAM,
    () => (started = performance.now()),
    async () => {
      for (let i = 0; i < 150; i++) {
        await desktop.x('xdotool', 'key', 'alt+shift+e');
        for (const id of await desktop.windowsOf('^Marlowen$', '--onlyvisible', '--name')) {
          if ((await desktop.prop(id, 'WM_WINDOW_ROLE')).includes('"card"')) {
            return performance.now() - started;
          }
        }
        await sleep(100);
      }
      return undefined;
    },
  );
}

/**
 * Runs `program` in a used home on the desktop while `use` looks at it (`before` runs just before
 * the start); then stops it and removes the home.
 */
async function withProgram(desktop, program, before, use) {
  const home = usedHome();
  const app = new App(desktop, home);
  before();
  const child = spawn(program, [], { env: app.env, stdio: 'ignore' });
  try {
    return await use(child);
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.on('exit', r));
    home.remove();
  }
}

/** A home that has run the program before: most starts are not the first one. */
function usedHome() {
  const home = makeHome();
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, '{}');
  return home;
}

/** Each process of a running program, by name, with its proportional set size. */
function processMemory(pid) {
  return [pid, ...children(pid)].map((p) => ({
    pid: p,
    name: readFileSync(`/proc/${p}/comm`, 'utf8').trim(),
    kb: pss(p),
  }));
}

function describe(memory) {
  const total = memory.reduce((sum, m) => sum + m.kb, 0) / 1024;
  const parts = memory.map((m) => `${m.name} ${(m.kb / 1024).toFixed(1)}`).join(', ');
  return { total, parts };
}

/** The engine alone on the same desktop, measured as the program is. */
async function floorMemory(desktop) {
  return withProgram(
    desktop,
    FLOOR,
    () => {},
    async (child) => {
      await sleep(SETTLE_MS);
      return { memory: processMemory(child.pid), mappers: webkitMappers() };
    },
  );
}

/**
 * From the start to the three windows and the tray icon, as a user's desktop sees them. Each look
 * costs two small programs, so that on a machine of two cores the looking slows the start little:
 * the program's windows by its process id, each asked its role once, and the visible windows named
 * after the program, of which the tray icon is the one that holds no page.
 */
async function startToTray(desktop, home) {
  const started = performance.now();
  const app = new App(desktop, home);
  app.process = spawn(PROGRAM, [], { env: app.env, stdio: 'ignore' });
  // As the harness's own launch gives it, so that `stop` can wait for the end.
  app.process.exited = new Promise((resolve) =>
    app.process.on('exit', (code, signal) => resolve({ code, signal })),
  );
  const roles = new Map();
  let windows;
  let tray = false;
  for (let i = 0; i < 1500 && !(windows && tray); i++) {
    if (!windows) {
      for (const id of await desktop.windowsOf('', '--pid', String(app.process.pid))) {
        if (roles.has(id)) continue;
        roles.set(
          id,
          /WM_WINDOW_ROLE\(STRING\) = "(\w+)"/.exec(await desktop.prop(id, 'WM_WINDOW_ROLE'))?.[1],
        );
      }
      const found = Object.fromEntries([...roles].filter(([, r]) => r).map(([id, r]) => [r, id]));
      if (found.card && found.popup && found.welcome) windows = found;
    }
    if (!tray) {
      const pages = [...roles].filter(([, r]) => r).map(([id]) => id);
      const shown = await desktop.windowsOf('^Marlowen$', '--onlyvisible', '--name');
      tray = shown.some((id) => !pages.includes(id));
    }
    if (!(windows && tray)) await sleep(10);
  }
  const elapsed = performance.now() - started;
  if (!windows || !tray) throw new Error('the windows or the tray icon never came');
  app.windows = windows;
  return { app, elapsed };
}

const desktop = await Desktop.start();
try {
  const starts = [];
  const firstStarts = [];
  let memory = [];
  let mappers = 0;
  for (let run = 0; run < RUNS * 2; run++) {
    // Alternately a start after an earlier one and a first start (which shows the welcome).
    const first = run % 2 === 1;
    const home = first ? makeHome() : usedHome();
    const { app, elapsed } = await startToTray(desktop, home);
    (first ? firstStarts : starts).push(elapsed);
    if (run === RUNS * 2 - 2) {
      await sleep(SETTLE_MS);
      memory = processMemory(app.process.pid);
      mappers = webkitMappers();
    }
    await app.stop();
    home.remove();
  }
  await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
  const floor = await floorMemory(desktop);
  const cards = [];
  for (let run = 0; run < RUNS; run++) cards.push(await startToCard(desktop));
  const idle = describe(memory);
  const engine = describe(floor.memory);
  console.log(
    `desktop start to tray icon and three windows: median ${median(starts).toFixed(0)} ms over ${RUNS} starts (goal ≤ 400 ms); first start, welcome shown: median ${median(firstStarts).toFixed(0)} ms`,
  );
  const shown = cards.filter((t) => t !== undefined);
  console.log(
    shown.length === cards.length
      ? `desktop start to the card page ready for its first selection: median ${median(shown).toFixed(0)} ms over ${cards.length} starts (goal ≤ 800 ms)`
      : `desktop start to the card page ready: the card never showed in ${cards.length - shown.length} of ${cards.length} starts`,
  );
  console.log(
    `desktop idle memory, program, web and network processes: ${idle.total.toFixed(1)} MB PSS (${idle.parts}; ${mappers} processes mapped WebKit) (goal ≤ 120 MB)`,
  );
  console.log(
    `  of which the web engine alone, one window showing one word with the program's settings: ${engine.total.toFixed(1)} MB (${engine.parts}; ${floor.mappers} processes mapped WebKit); the program's own share: ${(idle.total - engine.total).toFixed(1)} MB`,
  );
} finally {
  await desktop.stop();
}
