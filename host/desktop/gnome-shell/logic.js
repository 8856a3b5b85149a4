// What the GNOME Shell helper does, shared by both formats the shell loads extensions in (the
// older one with `imports`, the module one from GNOME 45 on). It imports nothing: each format's
// entry hands it the shell's objects.
//
// A Wayland client cannot see where the pointer is or which program has the focus; the shell
// can. The helper tells Marlowen both, and nothing else: never the selected text, which
// Marlowen reads itself. It speaks only to the connection that owns Marlowen's bus name, so
// no other program on the session bus learns where the pointer is from it.

var MARLOWEN_APP_NAME = 'dev.ostravel.Marlowen';
var MARLOWEN_SHELL_NAME = 'dev.ostravel.Marlowen.Shell';
var MARLOWEN_SHELL_PATH = '/dev/ostravel/Marlowen/Shell';
var MARLOWEN_SHELL_INTERFACE = 'dev.ostravel.Marlowen.Shell1';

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
  </interface>
</node>`;

/**
 * `shell` holds what the entry hands over: { Gio, GLib, Meta, global }.
 */
var MarlowenReporter = class MarlowenReporter {
  constructor(shell) {
    this._shell = shell;
    this._client = null;
  }

  enable() {
    const { Gio, Meta, global } = this._shell;
    this._bus = Gio.DBus.session;
    this._exported = Gio.DBusExportedObject.wrapJSObject(MARLOWEN_SHELL_XML, {
      GetPointerAsync: (params, invocation) => this._answerPointer(invocation),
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
        this._client = owner;
      },
      () => {
        this._client = null;
      },
    );
    this._selection = global.display.get_selection();
    this._changed = this._selection.connect('owner-changed', (selection, type) => {
      if (type === Meta.SelectionType.SELECTION_PRIMARY) this._primaryChanged();
    });
  }

  disable() {
    const { Gio } = this._shell;
    if (this._changed) this._selection.disconnect(this._changed);
    if (this._watch) Gio.bus_unwatch_name(this._watch);
    if (this._owner) Gio.bus_unown_name(this._owner);
    if (this._exported) this._exported.unexport();
    this._changed = this._watch = this._owner = 0;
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

  _answerPointer(invocation) {
    const { GLib } = this._shell;
    if (!this._client || invocation.get_sender() !== this._client) {
      invocation.return_dbus_error(
        'org.freedesktop.DBus.Error.AccessDenied',
        'Only Marlowen may ask.',
      );
      return;
    }
    invocation.return_value(new GLib.Variant('(iiu)', this.report()));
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
