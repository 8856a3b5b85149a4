// A private Wayland desktop for the end-to-end tests: headless Sway with XWayland, run as an
// unprivileged user when the tests run as root (Sway refuses to run as root), with a session
// bus of its own. The program runs inside it as that user; windows are looked at from outside,
// through Sway's tree for native ones and through XWayland for the program's own.

import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { chownSync, chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { readFileSync, writeFileSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { App, Desktop, PROGRAM, sleep, useDesktop, waitFor, withTimeout } from './harness.mjs';
import {
  gnomeTraits,
  kwinTraits,
  kwinVersion,
  reportedVersion,
  swayTraits,
} from './generations.mjs';

const run = promisify(execFile);

export const WAYLAND_SCREEN = { w: 1280, h: 800 };

const DESKTOP_ENTRY = join(
  dirname(fileURLToPath(import.meta.url)),
  '..',
  '..',
  'data',
  'dev.ostravel.marlowen.desktop',
);

const asRoot = process.getuid() === 0;
// The unprivileged user the session runs as when the tests run as root.
const USER = { uid: 65534, gid: 65534 };

/** The command line that runs `cmd` as the session's user. */
export function asUser(cmd, args) {
  if (!asRoot) return [cmd, args];
  return [
    'setpriv',
    [`--reuid=${USER.uid}`, `--regid=${USER.gid}`, '--clear-groups', '--', cmd, ...args],
  ];
}

function own(path) {
  if (asRoot) chownSync(path, USER.uid, USER.gid);
}

function spawnAs(cmd, args, env, stdio = ['ignore', 'ignore', 'pipe']) {
  const [c, a] = asUser(cmd, args);
  const child = spawn(c, a, { env, stdio });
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

/** Headless Sway with XWayland; X11 helpers of Desktop (xwininfo, xprop) work on XWayland. */
export class SwayDesktop extends Desktop {
  static version = reportedVersion('sway');
  static available = SwayDesktop.version !== undefined;
  #children = [];
  root = '';
  traits = swayTraits(SwayDesktop.version ?? [0, 0, 0]);

  /** `scale`: the output's, as a high-density screen has it. */
  constructor({ scale = 1 } = {}) {
    super();
    this.scale = scale;
  }

  async open() {
    const { runtime, home, base } = this.prepare('marlowen-sway-');
    const config = join(this.root, 'sway.config');
    writeFileSync(
      config,
      [
        'xwayland force',
        `output HEADLESS-1 resolution ${WAYLAND_SCREEN.w}x${WAYLAND_SCREEN.h} position 0 0 ` +
          `scale ${this.scale}`,
        'default_border normal 2',
        // The test tells where $DISPLAY is by asking Sway to write it down.
        `exec echo "$DISPLAY" > ${join(home, 'display')}`,
      ].join('\n') + '\n',
    );
    const { stdout } = await run(
      ...asUser('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1']),
      { env: base },
    );
    const [address, pid] = stdout.trim().split('\n');
    this.busPid = Number(pid);
    const sway = spawnAs('sway', ['-c', config], {
      ...base,
      DBUS_SESSION_BUS_ADDRESS: address,
      WLR_BACKENDS: 'headless',
      WLR_RENDERER: 'pixman',
      WLR_LIBINPUT_NO_DEVICES: '1',
    });
    this.#children.push(sway);
    const socket = await waitFor(async () => {
      const { stdout: list } = await run('ls', [runtime]);
      const names = list.split('\n');
      const ipc = names.find((n) => n.startsWith('sway-ipc.'));
      const wayland = names.find((n) => /^wayland-\d+$/.test(n));
      return ipc && wayland ? { ipc, wayland } : undefined;
    }, 'Sway to start');
    const display = await waitFor(async () => {
      const file = join(home, 'display');
      if (!existsSync(file)) return undefined;
      const text = (await run('cat', [file])).stdout.trim();
      return text.startsWith(':') ? text : undefined;
    }, "XWayland's display");
    this.env = {
      ...base,
      DBUS_SESSION_BUS_ADDRESS: address,
      WAYLAND_DISPLAY: socket.wayland,
      SWAYSOCK: join(runtime, socket.ipc),
      DISPLAY: display,
      XDG_CURRENT_DESKTOP: 'sway',
      XDG_SESSION_TYPE: 'wayland',
    };
    this.runtime = runtime;
    this.home = home;
    this.sway = sway;
  }

  /** The session's folders, owned by its user, and the program copied where that user may run
   * it whatever the checkout's rights. */
  prepare(prefix) {
    this.root = mkdtempSync(join(tmpdir(), prefix));
    chmodSync(this.root, 0o755);
    const runtime = join(this.root, 'run');
    const home = join(this.root, 'home');
    for (const dir of [runtime, home]) {
      mkdirSync(dir);
      own(dir);
    }
    chmodSync(runtime, 0o700);
    // XWayland puts its socket there, and refuses a folder that is not the shared sticky one.
    if (asRoot) {
      mkdirSync('/tmp/.X11-unix', { recursive: true });
      if (statSync('/tmp/.X11-unix').uid !== 0) chownSync('/tmp/.X11-unix', 0, 0);
      chmodSync('/tmp/.X11-unix', 0o1777);
    }
    // The program's desktop entry, where an installed program has it found by its
    // identifier (the desktop portal looks the program up by it), in place before the session
    // starts anything that would read the entries.
    let apps = home;
    for (const name of ['.local', 'share', 'applications']) {
      apps = join(apps, name);
      mkdirSync(apps);
      own(apps);
    }
    copyFileSync(DESKTOP_ENTRY, join(apps, basename(DESKTOP_ENTRY)));
    own(join(apps, basename(DESKTOP_ENTRY)));
    // On the session's PATH, as an installed program is: its desktop entry runs `marlowen`.
    const bin = join(this.root, 'bin');
    mkdirSync(bin);
    this.program = join(bin, 'marlowen');
    copyFileSync(PROGRAM, this.program);
    chmodSync(this.program, 0o755);
    // The programs the command hands over to, where an installed command finds them.
    const lib = join(this.root, 'lib', 'marlowen');
    mkdirSync(lib, { recursive: true });
    for (const name of ['marlowen', 'marlowen-terminal']) {
      copyFileSync(join(dirname(PROGRAM), 'lib', 'marlowen', name), join(lib, name));
      chmodSync(join(lib, name), 0o755);
    }
    // The session's environment: nothing of the machine's own session leaks in.
    const base = {
      PATH: `${bin}:${process.env.PATH}`,
      LANG: 'C.UTF-8',
      TZ: 'UTC',
      HOME: home,
      XDG_RUNTIME_DIR: runtime,
    };
    return { runtime, home, base };
  }

  /**
   * Which of the desktop portal's backends serve this desktop, as the desktop's own packages
   * say in a full installation (Plasma's and GNOME's sessions ship these files; the bed holds
   * only the compositors): in the session user's configuration, which the portal reads first.
   */
  preferPortals(home, desktop, backends) {
    let dir = home;
    for (const name of ['.config', 'xdg-desktop-portal']) {
      dir = join(dir, name);
      mkdirSync(dir, { recursive: true });
      own(dir);
    }
    const file = join(dir, `${desktop}-portals.conf`);
    writeFileSync(file, `[preferred]\ndefault=${backends}\n`);
    own(file);
  }

  /** XWayland lets in its own user's clients only. */
  async x(cmd, ...args) {
    return this.as(cmd, ...args);
  }

  /** Runs a client in the session as its user; resolves with its standard output. */
  async as(cmd, ...args) {
    const { stdout } = await run(...asUser(cmd, args), { env: this.env, timeout: 15000 });
    return stdout;
  }

  /** Starts a long-running client in the session as its user. */
  spawn(cmd, args, env = {}) {
    const child = spawnAs(cmd, args, { ...this.env, ...env });
    this.#children.push(child);
    return child;
  }

  async tree() {
    return JSON.parse(await this.as('swaymsg', '-r', '-t', 'get_tree'));
  }

  /** Sway's windows (tiled and floating) as a flat list. */
  async windows() {
    const out = [];
    const walk = (node) => {
      if ((node.type === 'con' || node.type === 'floating_con') && node.pid) out.push(node);
      for (const child of [...(node.nodes ?? []), ...(node.floating_nodes ?? [])]) walk(child);
    };
    walk(await this.tree());
    return out;
  }

  async focused() {
    return (await this.windows()).find((w) => w.focused);
  }

  /** A native terminal (foot) under `name` showing `lines`, focused. Resolves with its window. */
  async foot(lines, name = 'foot') {
    let program = 'foot';
    if (name !== 'foot') {
      program = join(this.root, name);
      if (!existsSync(program)) {
        copyFileSync('/usr/bin/foot', program);
        chmodSync(program, 0o755);
      }
    }
    const title = `${name}-${Date.now()}`;
    const script = `printf '%s\\n' ${lines.map((l) => `'${l}'`).join(' ')}; exec sleep 600`;
    const child = this.spawn(program, ['--title', title, '--app-id', title, 'sh', '-c', script]);
    const window = await waitFor(
      async () => (await this.windows()).find((w) => w.app_id === title),
      `the terminal ${name}`,
    );
    await this.as('swaymsg', `[app_id="${title}"] focus`);
    window.child = child;
    return window;
  }

  /**
   * A double-click at `point` with a pointer of the test's own: the headless session has no
   * input device, so the tool adds one and the compositor moves and presses it as a mouse.
   */
  async doubleClick(point) {
    const { width, height } = await this.outputSize();
    await this.#pointer(
      `move ${point.x} ${point.y} ${width} ${height}`,
      'down',
      'up',
      'down',
      'up',
    );
  }

  /** The test's pointer moved to `point`, as a hand moves a mouse. */
  async move(point) {
    const { width, height } = await this.outputSize();
    await this.#pointer(`move ${point.x} ${point.y} ${width} ${height}`);
  }

  /** The output's size in logical pixels. */
  async outputSize() {
    const outputs = JSON.parse(await this.as('swaymsg', '-r', '-t', 'get_outputs'));
    return outputs[0].rect;
  }

  #pointerTool;
  async #pointer(...commands) {
    if (!this.#pointerTool) {
      const tool = join(this.root, 'virtual_pointer');
      copyFileSync(join(dirname(PROGRAM), 'virtual_pointer'), tool);
      chmodSync(tool, 0o755);
      const child = spawnAs(tool, [`${WAYLAND_SCREEN.w}`, `${WAYLAND_SCREEN.h}`], this.env, [
        'pipe',
        'pipe',
        'pipe',
      ]);
      this.#children.push(child);
      let out = '';
      child.stdout.on('data', (d) => (out += d));
      this.#pointerTool = { child, answers: () => out.split('\n').length - 1 };
      await waitFor(async () => out.includes('ready\n'), 'the test pointer', 10000).catch((e) => {
        throw new Error(`${e.message}: ${child.stderrText()}`);
      });
    }
    const { child, answers } = this.#pointerTool;
    for (const command of commands) {
      const before = answers();
      child.stdin.write(`${command}\n`);
      await waitFor(async () => answers() > before, `the pointer to take "${command}"`, 10000);
    }
  }

  /** Sets the PRIMARY selection from a native client, as a program selecting text does. */
  async selectPrimary(text) {
    // wl-copy leaves a child behind to serve the selection until someone else takes it; that
    // child keeps any inherited pipe open, so only the parent's exit is waited for.
    const child = spawnAs('wl-copy', ['--primary', '--', text], this.env, 'ignore');
    const { code } = await withTimeout(child.exited, 15000, 'wl-copy');
    if (code !== 0) throw new Error(`wl-copy ended with ${code}`);
  }

  async activeWindow() {
    return (await this.focused())?.app_id ?? '';
  }

  async screenshot(file) {
    const shot = join(this.home, 'shot.png');
    await this.as('grim', shot);
    copyFileSync(shot, file);
    return file;
  }

  /** Ends the clients started in the session. */
  endClients() {
    for (const child of this.#children.reverse()) child.kill('SIGKILL');
    this.#children = [];
  }

  async stop() {
    this.endClients();
    if (this.busPid) {
      try {
        process.kill(this.busPid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    await withTimeout(this.sway.exited, 10000, 'Sway to end').catch(() => {});
    rmSync(this.root, { recursive: true, force: true });
  }
}

/**
 * Headless labwc with XWayland: a wlroots compositor with data control and no IPC that the
 * program knows, as many others are. Nothing tells the test where its windows are either: a
 * new window takes the focus, and the screen is looked at through screenshots.
 */
export const LABWC_TERMINAL = { x: 400, y: 250 };

export class LabwcDesktop extends SwayDesktop {
  static version = reportedVersion('labwc');
  static available = LabwcDesktop.version !== undefined;

  async open() {
    const { runtime, home, base } = this.prepare('marlowen-labwc-');
    const config = join(this.root, 'labwc');
    mkdirSync(config);
    // The tests' terminals stand where the test knows, as nothing tells where they are.
    writeFileSync(
      join(config, 'rc.xml'),
      '<labwc_config><windowRules>' +
        `<windowRule identifier="foot-*"><action name="MoveTo" x="${LABWC_TERMINAL.x}" ` +
        `y="${LABWC_TERMINAL.y}"/></windowRule>` +
        '</windowRules></labwc_config>\n',
    );
    const started = join(home, 'started');
    const { stdout } = await run(
      ...asUser('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1']),
      { env: base },
    );
    const [address, pid] = stdout.trim().split('\n');
    this.busPid = Number(pid);
    this.sway = spawnAs(
      'labwc',
      ['-C', config, '-s', `sh -c 'echo "$WAYLAND_DISPLAY $DISPLAY" > ${started}'`],
      {
        ...base,
        DBUS_SESSION_BUS_ADDRESS: address,
        WLR_BACKENDS: 'headless',
        WLR_RENDERER: 'pixman',
        WLR_LIBINPUT_NO_DEVICES: '1',
      },
    );
    const [wayland, display] = await waitFor(async () => {
      if (!existsSync(started)) return undefined;
      const words = (await run('cat', [started])).stdout.trim().split(' ');
      return words.length === 2 && words[1].startsWith(':') ? words : undefined;
    }, 'labwc and its XWayland');
    this.env = {
      ...base,
      DBUS_SESSION_BUS_ADDRESS: address,
      WAYLAND_DISPLAY: wayland,
      DISPLAY: display,
      XDG_CURRENT_DESKTOP: 'labwc:wlroots',
      XDG_SESSION_TYPE: 'wayland',
    };
    this.runtime = runtime;
    this.home = home;
  }

  /** The output's size: that of a picture of the whole screen (labwc runs at scale 1 here). */
  async outputSize() {
    const shot = join(this.home, 'size.png');
    await this.as('grim', shot);
    const png = readFileSync(shot);
    return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
  }

  /** A native terminal (foot) showing `lines`; labwc gives a new window the focus. */
  async foot(lines) {
    const title = `foot-${Date.now()}`;
    const script = `printf '%s\\n' ${lines.map((l) => `'${l}'`).join(' ')}; exec sleep 600`;
    const child = this.spawn('foot', ['--title', title, '--app-id', title, 'sh', '-c', script]);
    await sleep(2000);
    return { app_id: title, child };
  }

  async activeWindow() {
    throw new Error('labwc tells no program which window has the focus');
  }

  async stop() {
    // labwc is not among the clients that the Sway session's stop ends.
    this.sway?.kill('SIGKILL');
    await super.stop();
  }
}

/** The program in the session, as its user. */
export class WaylandApp extends App {
  static async launch(desktop, home, args = []) {
    const app = new WaylandApp(desktop, home);
    app.process = spawnAs(desktop.program, args, app.env);
    try {
      app.windows = await waitFor(() => app.findWindows(), 'the three windows', 20000);
    } catch (e) {
      app.process.kill('SIGKILL');
      throw new Error(`${e.message}; the program said: ${app.process.stderrText()}`);
    }
    return app;
  }

  constructor(desktop, home) {
    super(desktop, home);
    // The session's runtime folder holds the compositor's sockets.
    this.env.XDG_RUNTIME_DIR = desktop.runtime;
  }

  /** `marlowen --card`, as a key bound in the desktop's settings runs it. */
  async card() {
    const second = spawnAs(this.desktop.program, ['--card'], this.env);
    return withTimeout(second.exited, 15000, 'marlowen --card to end');
  }
}

/** The card window mapped within `ms`; a failure quotes what the program said. */
export async function waitCard(app, ms = 10000) {
  try {
    return await app.waitMapped('card', true, ms);
  } catch (e) {
    throw new Error(`${e.message}; the program said: ${app.process.stderrText().slice(-4000)}`);
  }
}

/** The pill stands beside `point`: at its left, above the line box ending there, or below it
 * where there is no room above. */
export function assertPillAt(pill, point) {
  assert.ok(pill.w < 100 && pill.h < 100, `a small pill: ${JSON.stringify(pill)}`);
  assert.ok(Math.abs(pill.x - (point.x - 3)) <= 4, `pill x ${pill.x} vs ${point.x}`);
  const above = Math.abs(pill.y + pill.h - (point.y - 14)) <= 4;
  const below = Math.abs(pill.y - (point.y - 2)) <= 4;
  assert.ok(above || below, `pill ${JSON.stringify(pill)} vs ${JSON.stringify(point)}`);
}

/** The whole card within `ms`: the selection's pill may stand first, and the card grows from
 * it once its page has loaded, which takes a loaded machine a while. A failure says what stood
 * there last, `after` what. */
export async function waitWholeCard(app, after, ms = 15000) {
  let last;
  try {
    return await waitFor(
      async () => {
        last = await app.info('card');
        return last.mapped && last.w > 200 && last.h > 150 ? last : undefined;
      },
      'the whole card',
      ms,
    );
  } catch {
    assert.fail(`no whole card ${after}: ${JSON.stringify(last)}`);
  }
}

/** `marlowen --card` for the selection just made: the second launch hands over and ends, and
 * the whole card shows. */
export async function assertCardCommand(app) {
  const done = await app.card();
  assert.equal(done.code, 0, 'the second launch hands over and ends');
  return waitWholeCard(app, 'after marlowen --card');
}

/** A home for the program that the session's user owns. */
export function ownHome(home) {
  const walk = (dir) => {
    own(dir);
    for (const name of ['config', 'data', 'cache', 'run']) {
      if (dir === home.root && existsSync(join(dir, name))) walk(join(dir, name));
    }
  };
  walk(home.root);
  return home;
}

/** One session (headless Sway unless told) for a file's tests; each test's program is ended
 * after it. */
export function useSession(makeHome, Kind = SwayDesktop, options = {}) {
  const session = useDesktop({
    desktop: new Kind(options),
    newHome: makeHome,
    launchApp: (desktop, home) => WaylandApp.launch(desktop, home),
  });
  return {
    desktop: session.desktop,
    /** The program in a new home (with `settings` when given), or again in `home`, the one
     * an earlier launch resolved with as `app.home`. */
    async launch(settings, home = undefined) {
      if (home) return session.launch(home);
      home = session.home();
      if (settings !== undefined) {
        mkdirSync(home.configDir, { recursive: true });
        writeFileSync(home.settingsFile, JSON.stringify(settings));
        own(home.configDir);
        own(home.settingsFile);
      }
      ownHome(home);
      return session.launch(home);
    },
  };
}

/**
 * Headless GNOME Shell as the session's user. It wants a system bus and, finding /run/systemd,
 * a systemd login session; in a private mount namespace both folders are hidden behind empty
 * ones, so it uses its own stand-alone login handling and a system bus of the test's own,
 * and nothing of the machine's is touched. Needs root (for the namespace).
 */
/** The program's GNOME Shell extension, by its identifier. */
export const GNOME_EXTENSION = 'marlowen@ostravel.dev';
const MEDIA_KEYS = '/usr/libexec/gsd-media-keys';

export class GnomeDesktop extends SwayDesktop {
  static version = reportedVersion('gnome-shell');
  static available = asRoot && GnomeDesktop.version !== undefined;
  #shell = null;
  traits = gnomeTraits(GnomeDesktop.version ?? [0, 0, 0]);

  /** `scale`: the monitor's, as a high-density screen has it. Mutter scales only a monitor
   * whose logical size stays at least 800 by 480, so a scaled one is larger. */
  constructor({ scale = 1 } = {}) {
    super();
    this.scale = scale;
    this.screen = scale === 1 ? WAYLAND_SCREEN : { w: 800 * scale, h: 500 * scale };
  }

  async open() {
    try {
      await this.#openOnce();
    } catch (error) {
      // Now and then a headless shell never comes up (seen once on a fresh machine: no answer on
      // its bus for two minutes) where the next start does, as a user would start it again.
      process.stderr.write(`GNOME Shell did not start (${error.message}); starting it again\n`);
      await this.stop();
      await this.#openOnce();
    }
  }

  async #openOnce() {
    const { runtime, home, base } = this.prepare('marlowen-gnome-');
    this.preferPortals(home, 'gnome', 'gnome;gtk;');
    const busFile = join(home, 'bus');
    const inner = [
      'mount -t tmpfs tmpfs /run/systemd',
      'mkdir -p /run/dbus && mount -t tmpfs tmpfs /run/dbus',
      // In the background, not forked off: it stays in the process group that stop() ends.
      'dbus-daemon --system --nofork --nopidfile &',
      `exec setpriv --reuid=${USER.uid} --regid=${USER.gid} --clear-groups -- ` +
        `dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" > ${busFile}; exec ` +
        `gnome-shell --headless --wayland --wayland-display wayland-g --unsafe-mode ` +
        `--virtual-monitor ${this.screen.w}x${this.screen.h}'`,
    ].join('\n');
    this.#shell = spawn('unshare', ['-m', '--propagation', 'private', 'sh', '-c', inner], {
      env: base,
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: true,
    });
    this.#shell.exited = new Promise((r) => this.#shell.on('exit', r));
    const address = await waitFor(
      async () => {
        if (!existsSync(busFile) || !existsSync(join(runtime, 'wayland-g'))) return undefined;
        const text = (await run('cat', [busFile])).stdout.trim();
        return text || undefined;
      },
      'GNOME Shell to start',
      120000,
    );
    this.env = {
      ...base,
      DBUS_SESSION_BUS_ADDRESS: address,
      WAYLAND_DISPLAY: 'wayland-g',
      XDG_CURRENT_DESKTOP: 'GNOME',
      XDG_SESSION_TYPE: 'wayland',
    };
    this.runtime = runtime;
    this.home = home;
    // Mutter starts XWayland on demand, with an authority file in the runtime folder.
    const display = await waitFor(
      async () => {
        const answer = await this.eval("imports.gi.GLib.getenv('DISPLAY')");
        return answer.startsWith(':') ? answer : undefined;
        // A loaded machine takes a long time to bring the whole shell up.
      },
      "XWayland's display",
      120000,
    );
    const auth = await waitFor(async () => {
      const { stdout } = await run('ls', ['-a', runtime]);
      return stdout.split('\n').find((n) => n.startsWith('.mutter-Xwaylandauth'));
    }, "XWayland's authority file");
    this.env.DISPLAY = display;
    this.env.XAUTHORITY = join(runtime, auth);
    // As GNOME's session start does: services the bus starts (the desktop portal and GNOME's
    // side of it) know the session they serve.
    await this.as(
      'dbus-update-activation-environment',
      ...[
        'XDG_CURRENT_DESKTOP',
        'XDG_SESSION_TYPE',
        'WAYLAND_DISPLAY',
        'DISPLAY',
        'XAUTHORITY',
      ].map((name) => `${name}=${this.env[name]}`),
      `XDG_RUNTIME_DIR=${runtime}`,
    );
    // The settings daemon's part that takes the portal's shortcut requests and grabs their
    // keys, as the session starts it.
    if (this.traits.globalShortcutsPortal && existsSync(MEDIA_KEYS)) this.spawn(MEDIA_KEYS, []);
    // Until its start-up animation has run, the shell holds a pane over the whole screen that
    // takes every click (a click on a dialog misses), and lets no key binding through. Told to
    // hide the overview and to scale the monitor before that animation has laid the overview
    // out, the shell at times never finishes it (seen at scale 2, where a frame takes longer):
    // the user meets a shell that has started.
    await waitFor(
      () => this.eval(`${this.traits.main}.layoutManager._startingUp === false`),
      'GNOME Shell to finish starting',
      120000,
    );
    // The shell starts in its overview, which hides the windows beneath it.
    await this.eval(`${this.traits.main}.overview.hide(); ''`);
    if (this.traits.needsVirtualKeyboard) await this.#virtualDevices();
    if (this.scale !== 1) await this.#scaleMonitor();
  }

  /** A keyboard and a pointer of the shell's own seat, made through the shell, as the headless
   * seat has neither. Kept in the shell's global scope for the test's later input. */
  async #virtualDevices() {
    await this.eval(
      `const { Clutter } = imports.gi;
       const seat = Clutter.get_default_backend().get_default_seat();
       globalThis.marlowenKeyboard ??= seat.create_virtual_device(
         Clutter.InputDeviceType.KEYBOARD_DEVICE);
       globalThis.marlowenPointer ??= seat.create_virtual_device(
         Clutter.InputDeviceType.POINTER_DEVICE); ''`,
    );
  }

  /** Scales the monitor as the display settings do, through Mutter's own interface. */
  async #scaleMonitor() {
    const call = (method, ...args) =>
      this.as(
        'gdbus',
        'call',
        '--session',
        '--dest',
        'org.gnome.Mutter.DisplayConfig',
        '--object-path',
        '/org/gnome/Mutter/DisplayConfig',
        '--method',
        `org.gnome.Mutter.DisplayConfig.${method}`,
        ...args,
      );
    const state = await call('GetCurrentState');
    const serial = /^\(uint32 (\d+)/.exec(state)?.[1];
    const connector = /\[\(\('([^']+)'/.exec(state)?.[1];
    const mode =
      /\('([^']+)', \d+, \d+, [\d.]+, [\d.]+, \[[^\]]*\], \{[^}]*'is-current': <true>/.exec(
        state,
      )?.[1];
    if (!serial || !connector || !mode) throw new Error(`Mutter's monitors: ${state}`);
    const scale = this.scale.toFixed(1);
    await call(
      'ApplyMonitorsConfig',
      serial,
      '1',
      `[(0, 0, ${scale}, 0, true, [('${connector}', '${mode}', @a{sv} {})])]`,
      '@a{sv} {}',
    );
    await waitFor(
      async () => (await call('GetCurrentState')).includes(`[(0, 0, ${scale},`),
      'the monitor to be scaled',
    );
  }

  /** org.gnome.Shell.Eval (unsafe mode, for the test's set-up only): the JSON answer's value. */
  async eval(script) {
    const out = await this.as(
      'gdbus',
      'call',
      '--session',
      '-d',
      'org.gnome.Shell',
      '-o',
      '/org/gnome/Shell',
      '-m',
      'org.gnome.Shell.Eval',
      script,
    );
    const m = /^\(true, '(.*)'\)\s*$/s.exec(out);
    if (!m) throw new Error(`Eval failed: ${out}`);
    return m[1] === '' ? '' : JSON.parse(m[1]);
  }

  /** The shell's own PRIMARY selection: the same selection native programs set. */
  async selectPrimary(text) {
    await this.eval(
      `imports.gi.St.Clipboard.get_default().set_text(imports.gi.St.ClipboardType.PRIMARY, ${JSON.stringify(text)}); ''`,
    );
  }

  async activeWindow() {
    return this.eval('global.display.focus_window ? global.display.focus_window.get_pid() : 0');
  }

  /**
   * Installs the program's GNOME Shell extension the way its settings do, then has the running
   * shell load it, as the next login would.
   */
  async installExtension() {
    const tool = join(this.root, 'install_gnome_extension');
    copyFileSync(join(dirname(PROGRAM), 'install_gnome_extension'), tool);
    chmodSync(tool, 0o755);
    await this.as(tool);
    const uuid = JSON.stringify(GNOME_EXTENSION);
    await waitFor(
      () => this.eval(`global.settings.get_strv('enabled-extensions').includes(${uuid})`),
      'the extension to be enabled in the settings',
    );
    await this.eval(
      `const { Gio, GLib } = imports.gi;
       const manager = ${this.traits.main}.extensionManager;
       if (!manager.lookup(${uuid})) {
         const dir = Gio.File.new_for_path(
           GLib.build_filenamev([GLib.get_user_data_dir(), 'gnome-shell', 'extensions', ${uuid}]));
         manager.loadExtension(manager.createExtensionObject(
           ${uuid}, dir, ${this.traits.perUserExtension}));
       } ''`,
    );
    // Loading may finish after Eval has answered: the extension's state is asked for until it
    // is enabled (1), out of date (4) or has failed with an error. 45 and later mark a loading
    // extension as failed (3) until it is up, so a failure without an error is not yet one.
    const state = () =>
      this.eval(
        `const extension = ${this.traits.main}.extensionManager.lookup(${uuid});
         !extension ? 'absent' : extension.state === 1 ? 'enabled' :
           String(extension.error || extension.state)`,
      );
    if (!this.traits.loadsExtensionAsync) return state();
    let last;
    return waitFor(async () => {
      last = await state();
      return /^(absent|\d+)$/.test(last) && last !== '4' ? undefined : last;
    }, 'the extension to load').catch(() => `still ${last}`);
  }

  /** Hides the overview the shell opens once it has started, over every window. Hiding it is
   * animated, and a loaded machine takes its time. */
  async hideOverview() {
    await waitFor(
      async () =>
        !(await this.eval(
          `${this.traits.main}.overview.hide(); ${this.traits.main}.overview.visible`,
        )),
      'the overview to go',
    );
  }

  /** Closes every window with that title, as its close button would. */
  async closeWindows(title) {
    await this.eval(
      `global.get_window_actors().map((a) => a.get_meta_window())
         .filter((w) => w.get_title() === ${JSON.stringify(title)})
         .forEach((w) => w.delete(global.get_current_time())); ''`,
    );
  }

  /** Moves the shell's pointer, through a virtual pointer of the shell's own seat. */
  async pointTo(x, y) {
    await this.eval(
      `const { Clutter, GLib } = imports.gi;
       globalThis.marlowenPointer ??= Clutter.get_default_backend().get_default_seat()
         .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
       globalThis.marlowenPointer.notify_absolute_motion(GLib.get_monotonic_time(), ${x}, ${y}); ''`,
    );
    await waitFor(async () => {
      const [px, py] = await this.eval('global.get_pointer()');
      return px === x && py === y;
    }, 'the pointer to move');
  }

  /** Presses the keys (Clutter key names: 'Alt_L', 'Shift_L', 'e') together and lets them go,
   * through a virtual keyboard of the shell's seat, as a user's keyboard would. */
  async pressKeys(...keys) {
    const names = JSON.stringify(keys);
    await this.eval(
      `const { Clutter, GLib } = imports.gi;
       globalThis.marlowenKeyboard ??= Clutter.get_default_backend().get_default_seat()
         .create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
       const keyboard = globalThis.marlowenKeyboard;
       let time = GLib.get_monotonic_time();
       for (const key of ${names})
         keyboard.notify_keyval(time++, Clutter['KEY_' + key], Clutter.KeyState.PRESSED);
       for (const key of ${names}.reverse())
         keyboard.notify_keyval(time++, Clutter['KEY_' + key], Clutter.KeyState.RELEASED); ''`,
    );
  }

  /** A click of the first button at (x, y) in the shell's stage: pressed, held a moment and let
   * go, as a hand does. */
  async click(x, y) {
    // From beside the point: the client under it sees the pointer come in, as a hand's does.
    await this.pointTo(x - 10, y - 5);
    await sleep(200);
    await this.pointTo(x, y);
    await sleep(200);
    const button = (state) =>
      this.eval(
        `const { Clutter, GLib } = imports.gi;
         globalThis.marlowenPointer.notify_button(GLib.get_monotonic_time(),
           Clutter.BUTTON_PRIMARY, Clutter.ButtonState.${state}); ''`,
      );
    await button('PRESSED');
    await sleep(120);
    await button('RELEASED');
  }

  /** The frame of the first window whose title matches `pattern`, or undefined. */
  async windowFrame(pattern) {
    return (
      (await this.eval(
        `const w = global.get_window_actors().map((a) => a.get_meta_window())
           .find((w) => new RegExp(${JSON.stringify(pattern.source)}).test(w.get_title() ?? ''));
         const r = w && w.get_frame_rect();
         r ? { x: r.x, y: r.y, w: r.width, h: r.height, title: w.get_title() } : ''`,
      )) || undefined
    );
  }

  /**
   * Waits for the desktop portal's "Add Keyboard Shortcuts" dialog and adds the shortcut as a
   * user does, with a click on its Add button (Enter opens the shortcut editor instead). The
   * button is the dialog's one in the accent colour (the suggested action), found on a
   * screenshot. Resolves with where it clicked.
   */
  async acceptShortcutDialog(ms = 30000) {
    // Under the overview a click lands on the window's preview, not on the window.
    await this.hideOverview();
    const frame = await waitFor(
      async () => {
        const shown = await this.windowFrame(/Keyboard Shortcuts|Shortcuts/);
        return shown?.w > 0 && shown?.h > 0 ? shown : undefined;
      },
      "the portal's shortcut dialog",
      ms,
    );
    // The dialog fades in: the button is looked for on a picture taken once it has settled.
    await sleep(1500);
    const shot = await this.screenshot(join(this.root, 'dialog.png'));
    // The picture is in the screen's pixels, the frame in the stage's: the same where Mutter
    // lays monitors out in physical pixels, as 48 does; half of them at scale 2 where it lays
    // them out in logical ones.
    const stageWidth = await this.eval('JSON.stringify(global.stage.width)');
    const { stdout: size } = await run('identify', ['-format', '%w', shot]);
    const r = Number(size) / Number(stageWidth) || 1;
    const box = {
      x: Math.round(frame.x * r),
      y: Math.round(frame.y * r),
      w: Math.round(frame.w * r),
      h: Math.round(frame.h * r),
    };
    const { stdout } = await run(
      'convert',
      [shot, '-crop', `${box.w}x${box.h}+${box.x}+${box.y}`, '+repage', '-depth', '8', 'rgb:-'],
      { encoding: 'buffer', maxBuffer: 64 * 1024 * 1024 },
    );
    // Adwaita's accent blue (#3584e4) and its hover and dark shades.
    const accent = (r, g, b) => r < 90 && g > 100 && g < 160 && b > 190;
    let found = { n: 0, x: 0, y: 0 };
    for (let y = 0; y < box.h; y++) {
      for (let x = 0; x < box.w; x++) {
        const i = (y * box.w + x) * 3;
        if (accent(stdout[i], stdout[i + 1], stdout[i + 2])) {
          found = { n: found.n + 1, x: found.x + x, y: found.y + y };
        }
      }
    }
    if (found.n < 50) throw new Error(`no Add button on the dialog ${JSON.stringify(frame)}`);
    const at = {
      x: frame.x + Math.round(found.x / found.n / r),
      y: frame.y + Math.round(found.y / found.n / r),
    };
    await this.click(at.x, at.y);
    await waitFor(
      async () => !(await this.windowFrame(/Keyboard Shortcuts|Shortcuts/)),
      'the dialog to close',
      10000,
    );
    return at;
  }

  async screenshot(file) {
    const shot = join(this.home, 'shot.png');
    await this.eval(
      `const out = imports.gi.Gio.File.new_for_path(${JSON.stringify(shot)}).replace(null, false, 0, null);
       new imports.gi.Shell.Screenshot().screenshot(false, out, (o, r) => {
         o.screenshot_finish(r);
         out.close(null);
       }); ''`,
    );
    await waitFor(() => existsSync(shot) && statSync(shot).size > 0, 'the screenshot');
    await sleep(300);
    copyFileSync(shot, file);
    return file;
  }

  async stop() {
    const group = (signal) => {
      try {
        process.kill(-this.#shell.pid, signal);
      } catch {
        // already gone
      }
    };
    this.endClients();
    if (this.#shell) {
      group('SIGTERM');
      await withTimeout(this.#shell.exited, 10000, 'GNOME Shell to end').catch(() => {});
      await new Promise((r) => setTimeout(r, 500));
      group('SIGKILL');
    }
    rmSync(this.root, { recursive: true, force: true });
  }
}

/**
 * Headless KWin (Plasma's compositor) with XWayland, started as its generation wants it (see
 * generations.mjs). Its scripting interface answers on the session's bus. The session carries
 * no KDE_FULL_SESSION: KWin 6.3 crashes at start with it, headless.
 */
const KDE_SESSION = { XDG_CURRENT_DESKTOP: 'KDE', XDG_SESSION_TYPE: 'wayland' };

export class KWinDesktop extends SwayDesktop {
  static version = kwinVersion();
  static available = KWinDesktop.version !== undefined;
  #selection = null;
  traits = kwinTraits(KWinDesktop.version ?? [0, 0, 0]);

  /** `scale`: the output's, as a high-density screen has it. */
  constructor({ scale = 1 } = {}) {
    super();
    this.scale = scale;
  }

  async open() {
    const { runtime, home, base } = this.prepare('marlowen-kwin-');
    this.preferPortals(home, 'kde', 'kde;gtk;');
    let kwin = 'kwin_wayland_wrapper';
    if (!this.traits.viaWrapper) {
      // The copy keeps the name kwin_wayland, which its platform plugin checks.
      kwin = join(this.root, 'kwin_wayland');
      copyFileSync('/usr/bin/kwin_wayland', kwin);
      chmodSync(kwin, 0o755);
    }
    const { stdout } = await run(
      ...asUser('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1']),
      // The services the bus starts before KWin has told it more know at least the desktop.
      { env: { ...base, ...KDE_SESSION } },
    );
    const [address, pid] = stdout.trim().split('\n');
    this.busPid = Number(pid);
    const displayFile = join(home, 'display');
    const sessionFile = join(home, 'session');
    // KWin 6 lets XWayland's clients in with an authority file that it names to its session.
    const authFile = join(home, 'xauthority');
    this.sessionFile = sessionFile;
    // The session's one program writes XWayland's display down; KWin ends with it.
    this.sway = spawnAs(
      kwin,
      [
        '--virtual',
        '--xwayland',
        '--width',
        String(WAYLAND_SCREEN.w),
        '--height',
        String(WAYLAND_SCREEN.h),
        '--scale',
        String(this.scale),
        '--socket',
        'wayland-k',
        '--exit-with-session',
        // Its own pid for stop(); no stream of KWin's kept open, which would keep the test alive.
        `sh -c 'echo "$$" > ${sessionFile}; echo "$XAUTHORITY" > ${authFile}; ` +
          `echo "$DISPLAY" > ${displayFile}; ` +
          `exec sleep 100000 </dev/null >/dev/null 2>&1'`,
      ],
      // The wrapper hands these to the services the bus starts, the portal among them.
      { ...base, DBUS_SESSION_BUS_ADDRESS: address, ...KDE_SESSION },
    );
    const display = await waitFor(
      async () => {
        if (!existsSync(displayFile)) return undefined;
        const text = (await run('cat', [displayFile])).stdout.trim();
        return text.startsWith(':') ? text : undefined;
      },
      "KWin's XWayland",
      60000,
    );
    this.env = {
      ...base,
      DBUS_SESSION_BUS_ADDRESS: address,
      WAYLAND_DISPLAY: await waitFor(async () => {
        const names = (await run('ls', [runtime])).stdout.split('\n');
        return names.find((n) => /^wayland-[\dk]+$/.test(n));
      }, "KWin's Wayland socket"),
      DISPLAY: display,
      ...KDE_SESSION,
    };
    const auth = readFileSync(authFile, 'utf8').trim();
    if (auth) this.env.XAUTHORITY = auth;
    this.runtime = runtime;
    this.home = home;
    // As Plasma's start-up does: services the bus starts (the desktop portal and its KDE side)
    // know the session they serve.
    await this.as(
      'dbus-update-activation-environment',
      ...['XDG_CURRENT_DESKTOP', 'XDG_SESSION_TYPE', 'WAYLAND_DISPLAY', 'DISPLAY', 'XAUTHORITY']
        .filter((name) => this.env[name])
        .map((name) => `${name}=${this.env[name]}`),
      `XDG_RUNTIME_DIR=${runtime}`,
    );
  }

  /** Calls a method of KDE's global shortcut service; resolves with gdbus's answer. */
  async globalShortcuts(path, method, ...args) {
    return this.as(
      'gdbus',
      'call',
      '--session',
      '--dest',
      'org.kde.kglobalaccel',
      '--object-path',
      path,
      '--method',
      method,
      ...args,
    );
  }

  /**
   * A terminal showing `lines`, focused. An X11 one (xterm): foot maps no window under this
   * headless KWin.
   */
  async terminal(lines) {
    const script = `printf '%s\\n' ${lines.map((l) => `'${l}'`).join(' ')}; exec sleep 600`;
    const child = this.spawn('xterm', ['-geometry', '80x20+100+100', '-e', 'sh', '-c', script]);
    await waitFor(async () => (await this.activeWindow()) === 'xterm', 'the terminal');
    return child;
  }

  /** Runs a KWin script's function body and resolves with what it returned. A script's print()
   * goes to KWin's log only; a call to a name nobody owns is seen by a bus monitor. */
  async script(code) {
    const file = join(this.home, `probe-${Date.now()}.js`);
    writeFileSync(
      file,
      `callDBus('org.marlowen.Probe', '/probe', 'org.marlowen.Probe', 'Answer', ` +
        `JSON.stringify((function () { ${code} })()));\n`,
    );
    own(file);
    const call = (...args) => this.as('gdbus', 'call', '--session', '-d', 'org.kde.KWin', ...args);
    const id = /\((-?\d+),\)/.exec(
      await call('-o', '/Scripting', '-m', 'org.kde.kwin.Scripting.loadScript', file, 'probe'),
    )?.[1];
    if (id === undefined || Number(id) < 0) throw new Error('KWin did not load the probe');
    const watch = spawnAs(
      'dbus-monitor',
      ['--session', "interface='org.marlowen.Probe'"],
      this.env,
      ['ignore', 'pipe', 'ignore'],
    );
    let out = '';
    watch.stdout.on('data', (d) => (out += d));
    await sleep(300);
    try {
      await call('-o', this.traits.scriptObject(id), '-m', 'org.kde.kwin.Script.run');
      const line = await waitFor(
        () => /member=Answer[^\n]*\n\s*string "(.*)"\n/.exec(out)?.[1],
        "the probe's answer",
      );
      return JSON.parse(line.replace(/\\"/g, '"'));
    } finally {
      watch.kill();
      await call('-o', '/Scripting', '-m', 'org.kde.kwin.Scripting.unloadScript', 'probe');
    }
  }

  /** The active window's resource class, as KWin knows it. */
  async activeWindow() {
    return this.script(`const w = ${this.traits.activeWindow}; return w ? w.resourceName : "";`);
  }

  async pointer() {
    return this.script('return { x: workspace.cursorPos.x, y: workspace.cursorPos.y };');
  }

  /** Sets PRIMARY from an X11 client, which KWin hands on to the Wayland side. */
  async selectPrimary(text) {
    this.#selection?.kill();
    const child = spawn(...asUser('xclip', ['-quiet', '-selection', 'primary']), {
      env: this.env,
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    child.stdin.end(text);
    this.#selection = child;
    await sleep(200);
  }

  /** One X11 window's picture: XWayland without a root window of its own shows no screen. */
  async screenshot(file, window) {
    const shot = join(this.home, 'shot.png');
    await this.as('import', '-window', window, shot);
    copyFileSync(shot, file);
    return file;
  }

  async stop() {
    this.#selection?.kill();
    // The session's program first: KWin ends with it. KWin is not among the clients that the
    // Sway session's stop ends.
    try {
      process.kill(Number(readFileSync(this.sessionFile, 'utf8')), 'SIGKILL');
    } catch {
      // never started, or gone
    }
    this.sway?.kill('SIGKILL');
    await super.stop();
  }
}
