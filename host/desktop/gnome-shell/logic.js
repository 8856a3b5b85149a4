// What the GNOME Shell helper does, shared by both formats the shell loads extensions in (the
// older one with `imports`, the module one from GNOME 45 on). It imports nothing: each format's
// entry hands it the shell's objects.
//
// A Wayland client cannot see where the pointer is or which program has the focus; the shell
// can. The helper tells Marlowen both, and nothing else: never the selected text, which
// Marlowen reads itself. It speaks only to the connection that owns Marlowen's bus name, so
// no other program on the session bus learns where the pointer is from it.
//
// Nor can a Wayland client bind a key for the whole desktop. Where the desktop portal does not
// bind Alt+Shift+E for Marlowen, Marlowen asks the helper to, and hears from it when the key is
// pressed. The helper holds the key only while Marlowen asks it to and runs: a key the portal
// also bound would open the card twice, and one held for no one would be lost to every program.

var MARLOWEN_APP_NAME = 'dev.ostravel.Marlowen';
var MARLOWEN_SHELL_NAME = 'dev.ostravel.Marlowen.Shell';
var MARLOWEN_SHELL_PATH = '/dev/ostravel/Marlowen/Shell';
var MARLOWEN_SHELL_INTERFACE = 'dev.ostravel.Marlowen.Shell1';
// The card's shortcut, as the shell parses accelerators.
var MARLOWEN_SHORTCUT = '<Alt><Shift>e';

var MARLOWEN_SHELL_XML = `<node>
  <interface name="${MARLOWEN_SHELL_INTERFACE}">
    <method name="GetPointer">
      <arg type="i" name="x" direction="out"/>
      <arg type="i" name="y" direction="out"/>
      <arg type="u" name="focused_pid" direction="out"/>
    </method>
    <signal name="PrimaryChanged">
      <arg type="i" name="x"/>
      <arg type="i" name="y"/>
      <arg type="u" name="focused_pid"/>
    </signal>
    <method name="GrabShortcut">
      <arg type="b" name="grabbed" direction="out"/>
    </method>
    <method name="UngrabShortcut"/>
    <signal name="ShortcutPressed"/>
  </interface>
</node>`;

/**
 * `shell` holds what the entry hands over: { Gio, GLib, Meta, Shell, Main, global }.
 */
var MarlowenReporter = class MarlowenReporter {
  constructor(shell) {
    this._shell = shell;
    this._client = null;
    this._action = 0; // the shortcut's grab, while held
  }

  enable() {
    const { Gio, Meta, global } = this._shell;
    this._bus = Gio.DBus.session;
    this._exported = Gio.DBusExportedObject.wrapJSObject(MARLOWEN_SHELL_XML, {
      GetPointerAsync: (params, invocation) => this._answerPointer(invocation),
      GrabShortcutAsync: (params, invocation) => this._answerGrab(invocation),
      UngrabShortcutAsync: (params, invocation) => this._answerUngrab(invocation),
    });
    this._exported.export(this._bus, MARLOWEN_SHELL_PATH);
    this._owner = Gio.bus_own_name_on_connection(
      this._bus,
      MARLOWEN_SHELL_NAME,
      Gio.BusNameOwnerFlags.NONE,
      null,
      null,
    );
    this._watch = Gio.bus_watch_name_on_connection(
      this._bus,
      MARLOWEN_APP_NAME,
      Gio.BusNameWatcherFlags.NONE,
      (connection, name, owner) => {
        // A grab belongs to the run of Marlowen that asked for it.
        if (owner !== this._client) this._ungrab();
        this._client = owner;
      },
      () => {
        this._ungrab();
        this._client = null;
      },
    );
    this._selection = global.display.get_selection();
    this._changed = this._selection.connect('owner-changed', (selection, type) => {
      if (type === Meta.SelectionType.SELECTION_PRIMARY) this._primaryChanged();
    });
    this._activated = global.display.connect('accelerator-activated', (display, action) => {
      if (this._action && action === this._action) this._shortcutPressed();
    });
  }

  disable() {
    const { Gio, global } = this._shell;
    this._ungrab();
    if (this._activated) global.display.disconnect(this._activated);
    if (this._changed) this._selection.disconnect(this._changed);
    if (this._watch) Gio.bus_unwatch_name(this._watch);
    if (this._owner) Gio.bus_unown_name(this._owner);
    if (this._exported) this._exported.unexport();
    this._changed = this._activated = this._watch = this._owner = 0;
    this._exported = this._selection = this._bus = null;
    this._client = null;
  }

  /** Where the pointer is and which process has the focus, as D-Bus wants them: (iiu). */
  report() {
    const { global } = this._shell;
    const [x, y] = global.get_pointer();
    const window = global.display.focus_window;
    const pid = window ? window.get_pid() : 0;
    return [Math.round(x), Math.round(y), pid > 0 ? pid : 0];
  }

  /** Whether Marlowen asks; any other caller is told no. */
  _fromMarlowen(invocation) {
    if (this._client && invocation.get_sender() === this._client) return true;
    invocation.return_dbus_error(
      'org.freedesktop.DBus.Error.AccessDenied',
      'Only Marlowen may ask.',
    );
    return false;
  }

  _answerPointer(invocation) {
    if (!this._fromMarlowen(invocation)) return;
    const { GLib } = this._shell;
    invocation.return_value(new GLib.Variant('(iiu)', this.report()));
  }

  /** Holds the shortcut for Marlowen; whether it is held (another binding may own the keys). */
  _answerGrab(invocation) {
    if (!this._fromMarlowen(invocation)) return;
    const { GLib, Meta, Shell, Main, global } = this._shell;
    if (!this._action) {
      // Held down, the key opens one card, as a press anywhere else does.
      const action = global.display.grab_accelerator(
        MARLOWEN_SHORTCUT,
        Meta.KeyBindingFlags.IGNORE_AUTOREPEAT,
      );
      if (action) {
        this._action = action;
        // Over windows, the overview and the shell's menus; never on the lock or login screen,
        // where no card can show.
        Main.wm.allowKeybinding(
          Meta.external_binding_name_for_action(action),
          Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW | Shell.ActionMode.POPUP,
        );
      }
    }
    invocation.return_value(new GLib.Variant('(b)', [this._action !== 0]));
  }

  _answerUngrab(invocation) {
    if (!this._fromMarlowen(invocation)) return;
    this._ungrab();
    invocation.return_value(null);
  }

  _ungrab() {
    if (!this._action) return;
    const { Meta, Shell, Main, global } = this._shell;
    global.display.ungrab_accelerator(this._action);
    Main.wm.allowKeybinding(
      Meta.external_binding_name_for_action(this._action),
      Shell.ActionMode.NONE,
    );
    this._action = 0;
  }

  _shortcutPressed() {
    if (!this._client) return;
    // Addressed to Marlowen alone, and carrying nothing: Marlowen reads the selection itself.
    this._bus.emit_signal(
      this._client,
      MARLOWEN_SHELL_PATH,
      MARLOWEN_SHELL_INTERFACE,
      'ShortcutPressed',
      null,
    );
  }

  _primaryChanged() {
    if (!this._client) return;
    const { GLib } = this._shell;
    // Addressed to Marlowen alone: a broadcast would tell every program on the bus.
    this._bus.emit_signal(
      this._client,
      MARLOWEN_SHELL_PATH,
      MARLOWEN_SHELL_INTERFACE,
      'PrimaryChanged',
      new GLib.Variant('(iiu)', this.report()),
    );
  }
};
