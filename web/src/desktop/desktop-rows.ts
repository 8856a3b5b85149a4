// What the settings tell a Linux user about their desktop: which way the shortcut works there
// (or how to get it where the program cannot grab it), and the GNOME Shell helper the
// pointer's place depends on.
import { esc } from '../ui/dom.ts';

/** The host's desktop_status answer; every member may be missing. */
export interface DesktopStatus {
  session?: string;
  /** How Alt+Shift+E reaches the program: grabbed on X11, bound by the desktop portal, held by
   * the GNOME Shell helper, or only through a key binding the user makes for the command. */
  shortcut?: 'global' | 'portal' | 'helper' | 'command';
  cardCommand?: string;
  helper?: 'missing' | 'installed' | 'off' | 'active' | 'unavailable';
  /** Whether the program holds its own name on the session bus, which the desktop helpers
   * speak to: another program holding it means the helpers are not used. */
  busName?: 'none' | 'asking' | 'owned' | 'taken';
}

export function cleanDesktopStatus(v: unknown): DesktopStatus {
  if (typeof v !== 'object' || v === null) return {};
  const r = v as Record<string, unknown>;
  const pick = <T extends string>(x: unknown, allowed: readonly T[]): T | undefined =>
    typeof x === 'string' && (allowed as readonly string[]).includes(x) ? (x as T) : undefined;
  return {
    session: typeof r['session'] === 'string' ? r['session'] : undefined,
    shortcut: pick(r['shortcut'], ['global', 'portal', 'helper', 'command'] as const),
    cardCommand: typeof r['cardCommand'] === 'string' ? r['cardCommand'] : undefined,
    helper: pick(r['helper'], ['missing', 'installed', 'off', 'active', 'unavailable'] as const),
    busName: pick(r['busName'], ['none', 'asking', 'owned', 'taken'] as const),
  };
}

/** Where the desktop's own key binding is made, in the desktop's own words; on GNOME the
 * helper, while it is not yet running, is the easier way. */
export function bindingHelp(
  session: string | undefined,
  command: string,
  helper?: DesktopStatus['helper'],
): string {
  const lead = 'Alt+Shift+E works here only over some windows. To use it everywhere, ';
  switch (session) {
    case 'gnome': {
      const first =
        helper === 'missing'
          ? 'install the GNOME Shell helper below, or '
          : helper === 'installed'
            ? 'log out and back in to start the GNOME Shell helper, or '
            : '';
      return `${lead}${first}add a custom shortcut in Settings › Keyboard › View and Customize Shortcuts: command ${command}, keys Alt+Shift+E.`;
    }
    case 'kde':
      return `${lead}add it in System Settings › Shortcuts › Add New › Command or Script: command ${command}, keys Alt+Shift+E.`;
    case 'sway':
      return `${lead}add this line to ~/.config/sway/config: bindsym Mod1+Shift+e exec ${command}`;
    case 'hyprland':
      return `${lead}add this line to ~/.config/hypr/hyprland.conf: bind = ALT SHIFT, E, exec, ${command}`;
    default:
      return `${lead}bind the command ${command} to Alt+Shift+E in your desktop's keyboard settings.`;
  }
}

const HELPER_STATE: Record<string, string> = {
  installed: 'Log out and back in to start it',
  off: "Extensions are off in GNOME's Extensions app",
  active: 'On',
  unavailable: 'Not in use',
};

const SHORTCUT_WAY: Record<string, string> = {
  portal: 'Alt+Shift+E opens the card in every app: your desktop passes it to Marlowen.',
  helper: 'Alt+Shift+E opens the card in every app: the GNOME Shell helper passes it to Marlowen.',
};

/** The rows, built with the page's own row maker; empty where there is nothing to tell. */
export function desktopRows(
  status: DesktopStatus,
  row: (label: string, explain: string | undefined, control: string) => string,
): string {
  let html = '';
  if (status.shortcut === 'command' && status.cardCommand) {
    html += row(
      'Keyboard shortcut',
      bindingHelp(status.session, status.cardCommand, status.helper),
      `<button type="button" class="et-btn et-btn-ghost" data-computer="copy-command">Copy command</button>`,
    );
  } else if (status.shortcut === 'portal' || status.shortcut === 'helper') {
    // Under Wayland it is worth saying: elsewhere there it works only over some windows.
    html += row(
      'Keyboard shortcut',
      SHORTCUT_WAY[status.shortcut],
      `<span class="et-ax-ok">On</span>`,
    );
  }
  if (status.busName === 'taken') {
    // Whoever holds the name would hear what the helpers tell Marlowen, so they go unused.
    html += row(
      'Desktop helpers',
      "Another program holds Marlowen's name on the session bus, so the desktop's helpers are not used: the button may stand away from the pointer. Quit that program and start Marlowen again.",
      `<span class="et-set-note">Not in use</span>`,
    );
  }
  if (status.session === 'gnome' && status.helper && status.busName !== 'taken') {
    const control =
      status.helper === 'missing'
        ? `<button type="button" class="et-btn et-btn-ghost" data-computer="install-helper">Install</button>`
        : `<span class="${status.helper === 'active' ? 'et-ax-ok' : 'et-set-note'}">${esc(HELPER_STATE[status.helper] ?? '')}</span>`;
    // Where the desktop passes the shortcut on itself, the helper has no part in it.
    const does =
      status.shortcut === 'portal'
        ? 'Puts the button beside the pointer and tells Marlowen which app you selected in.'
        : 'Puts the button beside the pointer, tells Marlowen which app you selected in, and makes Alt+Shift+E work in every app.';
    html += row('GNOME Shell helper', `${does} It never sees what you select.`, control);
  }
  return html;
}
