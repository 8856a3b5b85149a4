// A private desktop for the end-to-end tests: a virtual X display, a private D-Bus session, a
// compositing window manager and an XEmbed tray, plus helpers that look at windows from outside
// the program the way a user would see them (mapping, geometry, focus, files).

import { spawn, execFile } from 'node:child_process';
import { before, after, afterEach } from 'node:test';
import {
  mkdtempSync,
  mkdirSync,
  chmodSync,
  rmSync,
  readFileSync,
  existsSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { createInterface } from 'node:readline';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));

/** The program under test: the build that `make test` made, unless MARLOWEN_BIN names another. */
export const PROGRAM = process.env.MARLOWEN_BIN ?? join(here, '..', '..', 'build-e2e', 'marlowen');

export const SCREEN = { w: 1280, h: 800 };

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls `probe` until it returns a value other than undefined/false, or fails after `ms`. */
// Generous: a loaded machine can take many seconds to start a web process.
export async function waitFor(probe, what, ms = 30000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last !== undefined && last !== false && last !== null) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${String(last)})`);
    await sleep(100);
  }
}

/** The lines a stream gives, one at a time: `next(ms)` resolves with the next one, or with
 * undefined when none came within `ms`. */
export function lineReader(stream) {
  const lines = [];
  let wake = () => {};
  createInterface({ input: stream }).on('line', (line) => {
    lines.push(line);
    wake();
  });
  const next = async (ms) => {
    const end = Date.now() + ms;
    while (lines.length === 0 && Date.now() < end) {
      await Promise.race([new Promise((r) => (wake = r)), sleep(end - Date.now())]);
    }
    return lines.shift();
  };
  return { next, clear: () => (lines.length = 0) };
}

/** The promise's value, or a failure naming `what` once `ms` have passed. */
export function withTimeout(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

function startProcess(cmd, args, env, options = {}) {
  const child = spawn(cmd, args, {
    env,
    stdio: options.stdio ?? ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr?.on('data', (d) => {
    if (stderr.length < 20000) stderr += d;
  });
  child.exited = new Promise((resolve) =>
    child.on('exit', (code, signal) => resolve({ code, signal })),
  );
  child.stderrText = () => stderr;
  return child;
}

export class Desktop {
  /** Starts the display, the session bus, the window manager and the tray. */
  static async start() {
    const desktop = new Desktop();
    await desktop.open();
    return desktop;
  }

  #children = [];
  #windowManager;
  #dbusPid = 0;
  env = {};

  async open() {
    const base = { PATH: process.env.PATH, LANG: 'C.UTF-8', TZ: 'UTC' };
    // -displayfd picks a free display number and tells it once the server accepts clients.
    const xvfb = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', `${SCREEN.w}x${SCREEN.h}x24`, '-nolisten', 'tcp'],
      { env: base, stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
    );
    this.#children.push(xvfb);
    const display = await new Promise((resolve, reject) => {
      let text = '';
      xvfb.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) resolve(`:${text.trim()}`);
      });
      xvfb.on('exit', () => reject(new Error('Xvfb ended')));
      setTimeout(() => reject(new Error('Xvfb did not start')), 15000);
    });
    const { stdout } = await run('dbus-daemon', [
      '--session',
      '--fork',
      '--print-address=1',
      '--print-pid=1',
    ]);
    const [address, pid] = stdout.trim().split('\n');
    this.#dbusPid = Number(pid);
    this.env = { ...base, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: address };

    await this.startWindowManager(true);
    this.#children.push(
      startProcess(
        'trayer',
        [
          '--edge',
          'bottom',
          '--align',
          'right',
          '--widthtype',
          'pixel',
          '--width',
          '120',
          '--height',
          '28',
        ],
        this.env,
      ),
    );
    await waitFor(async () => (await this.windowsOf('trayer', '--class')).length > 0, 'the tray');
  }

  /** Starts xfwm4 with its compositor on or off, in place of the one that runs. */
  async startWindowManager(compositor, attempts = 2) {
    const old = this.#windowManager;
    const wm = startProcess(
      'xfwm4',
      ['--replace', `--compositor=${compositor ? 'on' : 'off'}`],
      this.env,
    );
    this.#children.push(wm);
    this.#windowManager = wm;
    if (old) await withTimeout(old.exited, 15000, 'the old window manager to leave');
    const check = async () => (await this.x('xprop', '-root', '_NET_SUPPORTING_WM_CHECK')).trim();
    const state = await waitFor(async () => {
      if (wm.exitCode !== null || wm.signalCode !== null) return 'ended';
      return (await check()).includes('window id') && 'up';
    }, 'the window manager');
    if (state === 'up') return;
    // Now and then xfwm4 ends while it starts; a second one comes up.
    if (attempts <= 1) throw new Error(`the window manager ended: ${wm.stderrText()}`);
    await this.startWindowManager(compositor, attempts - 1);
  }

  /** The whole screen as rows of RGB bytes; also saved as a PNG at `png` when given. */
  async screenPixels(png) {
    const raw = join(tmpdir(), `marlowen-screen-${process.pid}-${Date.now()}.rgb`);
    try {
      await this.x('import', '-window', 'root', '-depth', '8', `rgb:${raw}`);
      const bytes = readFileSync(raw);
      if (png) await this.x('import', '-window', 'root', png);
      return {
        at: (x, y) => {
          const i = (y * SCREEN.w + x) * 3;
          return [bytes[i], bytes[i + 1], bytes[i + 2]];
        },
      };
    } finally {
      rmSync(raw, { force: true });
    }
  }

  /** Runs an X client against this display; resolves with its standard output. */
  async x(cmd, ...args) {
    const { stdout } = await run(cmd, args, { env: this.env, timeout: 15000 });
    return stdout;
  }

  async windowsOf(pattern, ...options) {
    if (options.length === 0) options = ['--name'];
    try {
      return (await this.x('xdotool', 'search', ...options, pattern)).split('\n').filter(Boolean);
    } catch {
      return []; // xdotool exits 1 when nothing matches
    }
  }

  /** A terminal holding `lines`, focused; `program` may be a copy of xterm under another name.
   * Resolves with its window id. */
  async terminal(lines = [], program = 'xterm', geometry = '100x24+20+20') {
    const title = `term-${Date.now()}`;
    const script = lines.map((l) => `printf '%s\\n' '${l.replaceAll("'", "'\\''")}'`).join('; ');
    const child = startProcess(
      program,
      [
        '-T',
        title,
        '-geometry',
        geometry,
        '-fa',
        'DejaVu Sans Mono',
        '-fs',
        '11',
        '-e',
        'bash',
        '-c',
        `${script}; exec sleep 100000`,
      ],
      this.env,
    );
    this.#children.push(child);
    const [id] = await waitFor(async () => {
      const found = await this.windowsOf(`^${title}$`);
      return found.length ? found : undefined;
    }, 'the terminal');
    await this.activate(id);
    return id;
  }

  async activate(id) {
    await this.x('xdotool', 'windowactivate', '--sync', id);
  }

  async activeWindow() {
    try {
      return (await this.x('xdotool', 'getactivewindow')).trim();
    } catch {
      return '';
    }
  }

  /** Map state and geometry of a window, as xwininfo reports it (root coordinates). */
  async info(id) {
    const text = await this.x('xwininfo', '-id', id);
    const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)?.[1]);
    return {
      mapped: /Map State: IsViewable/.test(text),
      // Set on windows no window manager or tray holds: menus, tooltips.
      overrideRedirect: /Override Redirect State: yes/.test(text),
      x: num('Absolute upper-left X'),
      y: num('Absolute upper-left Y'),
      w: num('Width'),
      h: num('Height'),
    };
  }

  async prop(id, name) {
    try {
      return await this.x('xprop', '-id', id, name);
    } catch {
      return '';
    }
  }

  async screenshot(file) {
    await this.x('import', '-window', 'root', file);
    return file;
  }

  async stop() {
    for (const child of this.#children.reverse()) child.kill('SIGKILL');
    if (this.#dbusPid) {
      try {
        process.kill(this.#dbusPid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
  }
}

/** A user's home with the XDG folders the program reads, all in a temporary folder. */
export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'marlowen-e2e-'));
  const home = {
    root,
    HOME: root,
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_RUNTIME_DIR: join(root, 'run'),
  };
  for (const dir of [home.XDG_CONFIG_HOME, home.XDG_DATA_HOME, home.XDG_CACHE_HOME]) {
    mkdirSync(dir, { recursive: true });
  }
  mkdirSync(home.XDG_RUNTIME_DIR, { recursive: true });
  chmodSync(home.XDG_RUNTIME_DIR, 0o700);
  home.configDir = join(home.XDG_CONFIG_HOME, 'dev.ostravel.marlowen');
  home.settingsFile = join(home.configDir, 'settings.json');
  home.autostartFile = join(home.XDG_CONFIG_HOME, 'autostart', 'Marlowen.desktop');
  home.remove = () => rmSync(root, { recursive: true, force: true });
  return home;
}

/** A home that has settings and is signed in to the account service, its last local change
 * made at `changedAt` (milliseconds). */
export function signIn(home, changedAt = 0) {
  mkdirSync(home.configDir, { recursive: true });
  writeFileSync(home.settingsFile, '{}');
  writeFileSync(
    join(home.configDir, 'account.json'),
    JSON.stringify({
      token: 't',
      name: 'Ada',
      email: 'ada@example.com',
      synced_json: null,
      synced_at: 5,
      local_changed_at: changedAt,
    }),
    { mode: 0o600 },
  );
}

export const readText = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : undefined);

/** The running program, with its windows found by their role. */
export class App {
  static async launch(desktop, home, args = []) {
    const app = new App(desktop, home);
    app.process = startProcess(PROGRAM, args, app.env);
    app.windows = await waitFor(() => app.findWindows(), 'the three windows and the tray icon');
    return app;
  }

  constructor(desktop, home) {
    this.desktop = desktop;
    this.home = home;
    const { root, configDir, settingsFile, autostartFile, remove, ...dirs } = home;
    this.env = { ...desktop.env, ...dirs };
  }

  async findWindows() {
    const ids = await this.desktop.windowsOf('.');
    const found = {};
    for (const id of ids) {
      const pid = await this.desktop.prop(id, '_NET_WM_PID');
      if (!pid.includes(`= ${this.process.pid}`)) continue;
      const role = /WM_WINDOW_ROLE\(STRING\) = "(\w+)"/.exec(
        await this.desktop.prop(id, 'WM_WINDOW_ROLE'),
      );
      if (role) found[role[1]] = id;
    }
    return found.card && found.popup && found.welcome ? found : undefined;
  }

  /** What the program has written to its error output after `mark` (an earlier reading). */
  errorsSince(mark = '') {
    return this.process.stderrText().slice(mark.length);
  }

  /** Starts the program again, as a user would; resolves with that process's exit. */
  async launchAgain() {
    const second = startProcess(PROGRAM, [], this.env);
    return withTimeout(second.exited, 15000, 'the second launch to end');
  }

  async info(role) {
    return this.desktop.info(this.windows[role]);
  }

  async waitMapped(role, mapped = true, ms = 30000) {
    return waitFor(
      async () => {
        const i = await this.info(role);
        return i.mapped === mapped ? i : undefined;
      },
      `${role} to be ${mapped ? 'mapped' : 'hidden'}`,
      ms,
    );
  }

  async isFocused(role) {
    return (await this.desktop.activeWindow()) === this.windows[role];
  }

  /** Ends the program if it still runs; resolves with how it ended. */
  async stop() {
    if (this.process.exitCode === null && this.process.signalCode === null) {
      this.process.kill('SIGTERM');
    }
    return withTimeout(this.process.exited, 10000, 'the program to end');
  }
}

/**
 * One desktop for the tests of a file, with the homes and programs they make. Every program is
 * ended after its test, so that a test that failed half-way never leaves one running into the
 * next; the desktop and the homes go once the file's tests are done.
 */
export function useDesktop({
  desktop = new Desktop(),
  newHome = makeHome,
  launchApp = (where, home, args) => App.launch(where, home, args),
} = {}) {
  const homes = [];
  const apps = [];
  before(() => desktop.open());
  afterEach(async () => {
    for (const app of apps.splice(0)) await app.stop();
  });
  after(async () => {
    for (const app of apps.splice(0)) await app.stop();
    await desktop.stop();
    for (const home of homes) home.remove();
  });
  return {
    desktop,
    home() {
      const home = newHome();
      homes.push(home);
      return home;
    },
    async launch(home, args = []) {
      const app = await launchApp(desktop, home, args);
      apps.push(app);
      return app;
    },
  };
}
