// The entry GNOME Shell 45 and later load.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import { MarlowenReporter } from './logic.js';

export default class MarlowenExtension extends Extension {
  enable() {
    this._reporter = new MarlowenReporter({ Gio, GLib, Meta, Shell, Main, global });
    this._reporter.enable();
  }

  disable() {
    this._reporter?.disable();
    this._reporter = null;
  }
}
