// What differs between the generations of the desktops the tests drive (Debian 12's GNOME Shell
// 43, KWin 5.27 and Sway 1.7; Debian 13's GNOME Shell 48, KWin 6.3 and Sway 1.10), kept in this
// one place and chosen by the version each compositor reports. The tests and the sessions in
// wayland.mjs ask these traits and never a version.

import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** The version `command --version` prints, as numbers ([48, 7]), or undefined when it will not
 * run here. */
export function reportedVersion(command) {
  try {
    const out = execFileSync(command, ['--version'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
      timeout: 15000,
    });
    const m = /(\d+)\.(\d+)(?:\.(\d+))?/.exec(out);
    return m ? [Number(m[1]), Number(m[2]), Number(m[3] ?? 0)] : undefined;
  } catch {
    return undefined;
  }
}

/** KWin's version. The installed binary may carry a file capability that a container refuses to
 * execute; a copy without it tells the same. */
export function kwinVersion() {
  const direct = reportedVersion('kwin_wayland');
  if (direct) return direct;
  const dir = mkdtempSync(join(tmpdir(), 'marlowen-kwin-version-'));
  try {
    copyFileSync('/usr/bin/kwin_wayland', join(dir, 'kwin_wayland'));
    chmodSync(join(dir, 'kwin_wayland'), 0o755);
    return reportedVersion(join(dir, 'kwin_wayland'));
  } catch {
    return undefined;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const atLeast = (version, major, minor = 0) =>
  version[0] > major || (version[0] === major && version[1] >= minor);

/** GNOME Shell's. */
export function gnomeTraits(version) {
  const modules = atLeast(version, 45);
  return {
    version,
    name: `GNOME Shell ${version.join('.')}`,
    // From 45 the shell is made of modules: Eval's scripts reach the shell's state through the
    // `Main` it leaves in their scope, as imports.ui is gone.
    main: modules ? 'Main' : 'imports.ui.main',
    // A user's extension, in ExtensionType (imports.misc is gone from 45 too).
    perUserExtension: modules ? 2 : 'imports.misc.extensionUtils.ExtensionType.PER_USER',
    // From 45 loadExtension returns a promise, which Eval does not wait for: the state is asked
    // for until the extension is up.
    loadsExtensionAsync: modules,
    // 48's headless seat has no keyboard until one is made: Wayland clients that need one (wl-copy,
    // the portal's dialog) refuse it.
    needsVirtualKeyboard: atLeast(version, 48),
    // The GlobalShortcuts portal, with a dialog where the user adds the shortcut.
    globalShortcutsPortal: atLeast(version, 48),
  };
}

/** KWin's (KDE Plasma's). */
export function kwinTraits(version) {
  const six = atLeast(version, 6);
  return {
    version,
    name: `KWin ${version.join('.')}`,
    // Where a loaded script's object answers on the bus.
    scriptObject: (id) => (six ? `/Scripting/Script${id}` : `/${id}`),
    // The scripting API's name for the active window.
    activeWindow: six ? 'workspace.activeWindow' : 'workspace.activeClient',
    // 6 is started through its wrapper, which hands the portal the session's environment before
    // the portal starts (started directly, KDE's portal can crash and offer no GlobalShortcuts).
    // 5.27's wrapper would run the installed binary, whose file capability a container refuses:
    // a copy runs in its place.
    viaWrapper: six,
    // The KDE shortcut service's component that the portal puts the program's shortcut in: 5.27
    // names it after the session token, 6.3 prefixes that with "token_"; a program that gives
    // its app id has the component named after that.
    shortcutComponents: six
      ? ['token_marlowen_session', 'dev_ostravel_marlowen']
      : ['marlowen_session'],
  };
}

/** Sway's. */
export function swayTraits(version) {
  return { version, name: `Sway ${version.join('.')}` };
}
