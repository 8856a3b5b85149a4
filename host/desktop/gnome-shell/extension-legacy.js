// The entry GNOME Shell 43 and 44 load.
const { Gio, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;
const Logic = imports.misc.extensionUtils.getCurrentExtension().imports.logic;

class Extension {
  enable() {
    this._reporter = new Logic.MarlowenReporter({ Gio, GLib, Meta, Shell, Main, global });
    this._reporter.enable();
  }

  disable() {
    this._reporter?.disable();
    this._reporter = null;
  }
}

function init() {
  return new Extension();
}
