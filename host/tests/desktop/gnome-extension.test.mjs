// The GNOME Shell helper's logic, run outside the shell against stand-ins for the shell's
// objects: both formats the shell loads run this same logic, so this covers the formats that
// this machine's shell cannot load.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const sources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'desktop', 'gnome-shell');
const read = (name) => readFileSync(join(sources, name), 'utf8');

const PRIMARY = 1;
const CLIPBOARD = 2;

/** Stand-ins for Gio, GLib, Meta, Shell, Main and global that record what the logic does. */
function fakeShell() {
  const log = {
    signals: [],
    exported: null,
    owned: [],
    watched: [],
    released: [],
    grabs: new Map(), // action → [accelerator, flags] while grabbed
    allowed: new Map(), // binding name → action modes
  };
  class Variant {
    constructor(type, value) {
      this.type = type;
      this.value = value;
    }
  }
  const selection = {
    handlers: new Map(),
    next: 1,
    connect(name, fn) {
      const id = this.next++;
      this.handlers.set(id, { name, fn });
      return id;
    },
    disconnect(id) {
      this.handlers.delete(id);
      log.released.push('selection');
    },
    change(type) {
      for (const { name, fn } of this.handlers.values()) {
        if (name === 'owner-changed') fn(this, type, {});
      }
    },
  };
  const bus = {
    emit_signal(destination, path, iface, name, params) {
      // Copied into this realm: the logic runs in a context of its own.
      log.signals.push({ destination, path, iface, name, params: params && [...params.value] });
    },
  };
  const Gio = {
    DBus: { session: bus },
    BusNameOwnerFlags: { NONE: 0 },
    BusNameWatcherFlags: { NONE: 0 },
    DBusExportedObject: {
      wrapJSObject(xml, impl) {
        log.exported = { xml, impl, path: null };
        return {
          export: (connection, path) => (log.exported.path = path),
          unexport: () => log.released.push('object'),
        };
      },
    },
    bus_own_name_on_connection(connection, name) {
      log.owned.push(name);
      return 11;
    },
    bus_unown_name: (id) => log.released.push(`name ${id}`),
    bus_watch_name_on_connection(connection, name, flags, appeared, vanished) {
      log.watched.push({ name, appeared, vanished });
      return 12;
    },
    bus_unwatch_name: (id) => log.released.push(`watch ${id}`),
  };
  // `taken`: the keys another binding holds, which the shell will not grab again.
  const state = { pointer: [100.4, 200.6, 0], focus: { get_pid: () => 4242 }, taken: false };
  const display = {
    handlers: new Map(),
    next: 1,
    nextAction: 300,
    get focus_window() {
      return state.focus;
    },
    get_selection: () => selection,
    connect(name, fn) {
      const id = this.next++;
      this.handlers.set(id, { name, fn });
      return id;
    },
    disconnect(id) {
      this.handlers.delete(id);
      log.released.push('display');
    },
    grab_accelerator(accelerator, flags) {
      if (state.taken) return 0;
      const action = this.nextAction++;
      log.grabs.set(action, [accelerator, flags]);
      return action;
    },
    ungrab_accelerator(action) {
      return log.grabs.delete(action);
    },
    /** The shell's keybinding machinery after a grabbed accelerator's keys were pressed. */
    press(action) {
      for (const { name, fn } of this.handlers.values()) {
        if (name === 'accelerator-activated') fn(this, action, {}, 0);
      }
    },
  };
  const global = { get_pointer: () => state.pointer, display };
  const Meta = {
    SelectionType: { SELECTION_PRIMARY: PRIMARY, SELECTION_CLIPBOARD: CLIPBOARD },
    KeyBindingFlags: { NONE: 0, IGNORE_AUTOREPEAT: 16 },
    external_binding_name_for_action: (action) => `external-grab-${action}`,
  };
  const Shell = { ActionMode: ActionMode };
  const Main = { wm: { allowKeybinding: (name, modes) => log.allowed.set(name, modes) } };
  const shell = { Gio, GLib: { Variant }, Meta, Shell, Main, global };
  return { shell, log, selection, state, display };
}

const ActionMode = {
  NONE: 0,
  NORMAL: 1,
  OVERVIEW: 2,
  LOCK_SCREEN: 4,
  UNLOCK_SCREEN: 8,
  LOGIN_SCREEN: 16,
  SYSTEM_MODAL: 32,
  LOOKING_GLASS: 64,
  POPUP: 128,
  ALL: ~0,
};

/** The shared logic as the older format loads it: a script whose top-level names are its API. */
function loadLogic() {
  const context = vm.createContext({});
  vm.runInContext(read('logic.js'), context);
  return context;
}

/** A call of one of the helper's methods from `sender`: its value, or its error's name. */
function call(log, method, sender) {
  const answer = {};
  log.exported.impl[`${method}Async`]([], {
    get_sender: () => sender,
    return_value: (v) => (answer.value = v && [...v.value]),
    return_dbus_error: (name) => (answer.error = name),
  });
  return answer;
}
const ask = (log, sender) => call(log, 'GetPointer', sender);

test('speaks to Marlowen alone, and tells it the pointer and the focused process, never text', () => {
  const { MarlowenReporter } = loadLogic();
  const { shell, log, selection, state } = fakeShell();
  const reporter = new MarlowenReporter(shell);
  reporter.enable();
  assert.deepEqual(log.owned, ['dev.ostravel.Marlowen.Shell']);
  assert.equal(log.exported.path, '/dev/ostravel/Marlowen/Shell');
  assert.match(log.exported.xml, /<method name="GetPointer">/);
  const [watch] = log.watched;
  assert.equal(watch.name, 'dev.ostravel.Marlowen');

  // Nobody owns Marlowen's name yet: nothing is sent, and nobody is answered.
  selection.change(PRIMARY);
  assert.deepEqual(log.signals, []);
  assert.equal(ask(log, ':1.7').error, 'org.freedesktop.DBus.Error.AccessDenied');

  watch.appeared(null, 'dev.ostravel.Marlowen', ':1.7');
  selection.change(PRIMARY);
  selection.change(CLIPBOARD);
  assert.deepEqual(log.signals, [
    {
      destination: ':1.7',
      path: '/dev/ostravel/Marlowen/Shell',
      iface: 'dev.ostravel.Marlowen.Shell1',
      name: 'PrimaryChanged',
      params: [100, 201, 4242],
    },
  ]);
  assert.deepEqual(ask(log, ':1.7'), { value: [100, 201, 4242] });
  assert.equal(ask(log, ':1.9').error, 'org.freedesktop.DBus.Error.AccessDenied');

  // A window whose process the shell does not know, and no window at all: 0.
  state.focus = { get_pid: () => -1 };
  assert.deepEqual(ask(log, ':1.7').value, [100, 201, 0]);
  state.focus = null;
  assert.deepEqual(ask(log, ':1.7').value, [100, 201, 0]);

  // Marlowen quits: nobody is answered, and nothing is sent to a name nobody owns.
  watch.vanished(null, 'dev.ostravel.Marlowen');
  assert.equal(ask(log, ':1.7').error, 'org.freedesktop.DBus.Error.AccessDenied');
  selection.change(PRIMARY);
  assert.equal(log.signals.length, 1);
  // Another program takes the name: it alone is answered, and the old owner is not.
  watch.appeared(null, 'dev.ostravel.Marlowen', ':1.9');
  assert.equal(ask(log, ':1.7').error, 'org.freedesktop.DBus.Error.AccessDenied');
  selection.change(PRIMARY);
  assert.deepEqual(
    log.signals.map((s) => s.destination),
    [':1.7', ':1.9'],
  );

  reporter.disable();
  assert.deepEqual(log.released.sort(), ['display', 'name 11', 'object', 'selection', 'watch 12']);
  assert.equal(selection.handlers.size, 0);
});

test('holds Alt+Shift+E only while Marlowen asks and runs, and tells Marlowen alone of a press', () => {
  const { MarlowenReporter } = loadLogic();
  const { shell, log, display } = fakeShell();
  const reporter = new MarlowenReporter(shell);
  reporter.enable();
  const [watch] = log.watched;
  const shortcutSignals = () => log.signals.filter((s) => s.name === 'ShortcutPressed');
  const held = () => [...log.grabs.keys()];

  // Nothing is grabbed unasked, nor for a caller that is not Marlowen.
  assert.equal(call(log, 'GrabShortcut', ':1.7').error, 'org.freedesktop.DBus.Error.AccessDenied');
  watch.appeared(null, 'dev.ostravel.Marlowen', ':1.7');
  assert.deepEqual(held(), []);
  assert.equal(call(log, 'GrabShortcut', ':1.9').error, 'org.freedesktop.DBus.Error.AccessDenied');
  assert.deepEqual(held(), []);

  assert.deepEqual(call(log, 'GrabShortcut', ':1.7'), { value: [true] });
  const [action] = held();
  // Held down, the key does not fire again and again.
  assert.deepEqual(log.grabs.get(action), ['<Alt><Shift>e', 16]);
  const modes = log.allowed.get(`external-grab-${action}`);
  for (const mode of ['NORMAL', 'OVERVIEW', 'POPUP']) assert.ok(modes & ActionMode[mode], mode);
  for (const mode of ['LOCK_SCREEN', 'UNLOCK_SCREEN', 'LOGIN_SCREEN']) {
    assert.equal(modes & ActionMode[mode], 0, mode);
  }
  // Asked again, the one grab stands.
  assert.deepEqual(call(log, 'GrabShortcut', ':1.7'), { value: [true] });
  assert.deepEqual(held(), [action]);

  display.press(action + 1); // someone else's accelerator
  assert.deepEqual(shortcutSignals(), []);
  display.press(action);
  assert.deepEqual(shortcutSignals(), [
    {
      destination: ':1.7',
      path: '/dev/ostravel/Marlowen/Shell',
      iface: 'dev.ostravel.Marlowen.Shell1',
      name: 'ShortcutPressed',
      params: null,
    },
  ]);

  // Only Marlowen lets go of it; then the key is the desktop's again.
  assert.equal(
    call(log, 'UngrabShortcut', ':1.9').error,
    'org.freedesktop.DBus.Error.AccessDenied',
  );
  assert.deepEqual(held(), [action]);
  assert.deepEqual(call(log, 'UngrabShortcut', ':1.7'), { value: null });
  assert.deepEqual(held(), []);
  assert.equal(log.allowed.get(`external-grab-${action}`), ActionMode.NONE);
  display.press(action);
  assert.equal(shortcutSignals().length, 1);
  assert.deepEqual(call(log, 'UngrabShortcut', ':1.7'), { value: null });

  // Marlowen quits, or another run takes its name: the grab goes with the run that asked.
  for (const gone of [
    () => watch.vanished(null, 'dev.ostravel.Marlowen'),
    () => watch.appeared(null, 'dev.ostravel.Marlowen', ':1.8'),
  ]) {
    watch.appeared(null, 'dev.ostravel.Marlowen', ':1.7');
    call(log, 'GrabShortcut', ':1.7');
    const [now] = held();
    gone();
    assert.deepEqual(held(), []);
    assert.equal(log.allowed.get(`external-grab-${now}`), ActionMode.NONE);
    display.press(now);
    assert.equal(shortcutSignals().length, 1);
  }

  // Turned off with the key held, the helper lets go of it.
  watch.appeared(null, 'dev.ostravel.Marlowen', ':1.8');
  assert.deepEqual(call(log, 'GrabShortcut', ':1.8'), { value: [true] });
  reporter.disable();
  assert.deepEqual(held(), []);
  assert.equal(display.handlers.size, 0);
});

test('keys another binding holds are not taken: Marlowen is told so, and hears nothing', () => {
  const { MarlowenReporter } = loadLogic();
  const { shell, log, display, state } = fakeShell();
  const reporter = new MarlowenReporter(shell);
  reporter.enable();
  log.watched[0].appeared(null, 'dev.ostravel.Marlowen', ':1.7');
  state.taken = true;
  assert.deepEqual(call(log, 'GrabShortcut', ':1.7'), { value: [false] });
  assert.equal(log.allowed.size, 0);
  display.press(0);
  assert.deepEqual(log.signals, []);
  // Freed later, the keys are taken when Marlowen asks again.
  state.taken = false;
  assert.deepEqual(call(log, 'GrabShortcut', ':1.7'), { value: [true] });
  reporter.disable();
  assert.equal(log.grabs.size, 0);
});

test('the older format: init() gives an extension that runs the logic', () => {
  const { shell, log } = fakeShell();
  const logic = loadLogic();
  const context = vm.createContext({
    global: shell.global,
    imports: {
      gi: { Gio: shell.Gio, GLib: shell.GLib, Meta: shell.Meta, Shell: shell.Shell },
      ui: { main: shell.Main },
      misc: {
        extensionUtils: { getCurrentExtension: () => ({ imports: { logic } }) },
      },
    },
  });
  vm.runInContext(read('extension-legacy.js'), context);
  const extension = vm.runInContext('init()', context);
  extension.enable();
  assert.deepEqual(log.owned, ['dev.ostravel.Marlowen.Shell']);
  // It hands the logic the shell's keybinding objects too.
  log.watched[0].appeared(null, 'dev.ostravel.Marlowen', ':1.7');
  assert.deepEqual(call(log, 'GrabShortcut', ':1.7'), { value: [true] });
  assert.equal(log.allowed.size, 1);
  extension.disable();
  assert.equal(log.grabs.size, 0);
  assert.ok(log.released.includes('object'));
  extension.disable();
});

test('the module format: the entry and the logic, made a module as the program writes it, parse', () => {
  const dir = mkdtempSync(join(tmpdir(), 'marlowen-gnome-ext-'));
  try {
    writeFileSync(join(dir, 'logic.mjs'), read('logic.js') + '\nexport { MarlowenReporter };\n');
    writeFileSync(join(dir, 'extension.mjs'), read('extension-module.js'));
    for (const name of ['logic.mjs', 'extension.mjs']) {
      execFileSync(process.execPath, ['--check', join(dir, name)]);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
