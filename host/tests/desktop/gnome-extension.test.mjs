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

/** Stand-ins for Gio, GLib, Meta and global that record what the logic does with them. */
function fakeShell() {
  const log = { signals: [], exported: null, owned: [], watched: [], released: [] };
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
      log.signals.push({ destination, path, iface, name, params: [...params.value] });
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
  const state = { pointer: [100.4, 200.6, 0], focus: { get_pid: () => 4242 } };
  const global = {
    get_pointer: () => state.pointer,
    display: {
      get focus_window() {
        return state.focus;
      },
      get_selection: () => selection,
    },
  };
  const Meta = { SelectionType: { SELECTION_PRIMARY: PRIMARY, SELECTION_CLIPBOARD: CLIPBOARD } };
  return { shell: { Gio, GLib: { Variant }, Meta, global }, log, selection, state };
}

/** The shared logic as the older format loads it: a script whose top-level names are its API. */
function loadLogic() {
  const context = vm.createContext({});
  vm.runInContext(read('logic.js'), context);
  return context;
}

function ask(log, sender) {
  const answer = {};
  log.exported.impl.GetPointerAsync([], {
    get_sender: () => sender,
    return_value: (v) => (answer.value = [...v.value]),
    return_dbus_error: (name) => (answer.error = name),
  });
  return answer;
}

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

  watch.vanished(null, 'dev.ostravel.Marlowen');
  assert.equal(ask(log, ':1.7').error, 'org.freedesktop.DBus.Error.AccessDenied');

  reporter.disable();
  assert.deepEqual(log.released.sort(), ['name 11', 'object', 'selection', 'watch 12']);
  assert.equal(selection.handlers.size, 0);
});

test('the older format: init() gives an extension that runs the logic', () => {
  const { shell, log } = fakeShell();
  const logic = loadLogic();
  const context = vm.createContext({
    global: shell.global,
    imports: {
      gi: { Gio: shell.Gio, GLib: shell.GLib, Meta: shell.Meta },
      misc: {
        extensionUtils: { getCurrentExtension: () => ({ imports: { logic } }) },
      },
    },
  });
  vm.runInContext(read('extension-legacy.js'), context);
  const extension = vm.runInContext('init()', context);
  extension.enable();
  assert.deepEqual(log.owned, ['dev.ostravel.Marlowen.Shell']);
  extension.disable();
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
