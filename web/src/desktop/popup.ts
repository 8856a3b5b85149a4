// The popup window opened from the tray: the converter and the settings, wired to the host.
import { installCopyHook, invoke, listen } from './bridge.ts';
import { MANAGE_URL } from './account-page.ts';
import { installErrorReporting } from './error-reporting.ts';
import { addStyle, appContainer, applyDocumentTheme } from './page-document.ts';
import { platform } from './platform.ts';
import { cleanDesktopStatus, desktopRows, type DesktopStatus } from './desktop-rows.ts';
import { linkSettings } from './settings-link.ts';
import {
  CONVERTER_CSS,
  mountConverter,
  type AccountStatus,
  type ConverterControl,
} from '../ui/converter.ts';
import { SITE_NAME } from '../ui/site.ts';
import { esc } from '../ui/dom.ts';
import { tokensCss } from '../ui/tokens.ts';
import { UI_CSS } from '../ui/ui-css.ts';

const POPUP_CSS = `
html, body { margin: 0; background: transparent; overflow: hidden; }
#app .et-pop {
  border-radius: 12px;
  border: 1px solid var(--ov-separator);
  overflow: hidden;
  box-sizing: border-box;
  height: 100vh;
  min-height: 0;
  max-height: none;
}
/* The block sits 18 px under the form; the column's own gap would add to that. */
#app .et-pop-set { gap: 0; }
#app .et-pop-set > .et-extra { margin-top: 18px; }
#app .et-pop-set > .et-account { margin-top: 12px; }
.et-ax-ok { font-size: 12.5px; font-weight: 600; color: var(--ov-success); }
/* A status that reads as a sentence goes on a line of its own under the row's explanation:
   beside it, it would be squeezed into a column a word wide. */
.et-set-row:has(> .et-set-note) { flex-direction: column; align-items: flex-start; gap: 4px; }
.et-set-note { font-size: 12.5px; color: var(--ov-text-secondary); }
.et-extra button { height: 30px; font-size: 12.5px; }
.et-pop-main::-webkit-scrollbar { width: 6px; height: 6px; }
.et-pop-main::-webkit-scrollbar-track { background: transparent; }
.et-pop-main::-webkit-scrollbar-thumb { background: var(--ov-fill-strong); border-radius: 3px; }
`;

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

function switchControl(name: string, label: string, on: boolean): string {
  const b = (val: boolean, text: string) =>
    `<button type="button" data-switch="${esc(name)}" data-val="${val}" aria-pressed="${on === val}">${text}</button>`;
  return `<div class="et-seg" role="group" aria-label="${esc(label)}">${b(false, 'Off')}${b(true, 'On')}</div>`;
}

function row(label: string, explain: string | undefined, control: string): string {
  const small = explain === undefined ? '' : `<small>${esc(explain)}</small>`;
  return `<div class="et-set-row"><div class="et-set-label">${esc(label)}${small}</div>${control}</div>`;
}

/** Only macOS asks the user before a program may read what is selected in other apps. */
async function accessibilityRow(): Promise<string> {
  let allowed = false;
  try {
    allowed = (await invoke('ax_status')) === true;
  } catch {
    allowed = false;
  }
  return allowed
    ? row('Read selections in other apps', undefined, `<span class="et-ax-ok">Allowed</span>`)
    : row(
        'Read selections in other apps',
        'Marlowen needs the Accessibility permission to see what you select.',
        `<button type="button" class="et-btn et-btn-ghost" data-computer="ax">Open System Settings</button>`,
      );
}

async function start(): Promise<void> {
  installCopyHook();
  addStyle(tokensCss(':root') + UI_CSS + CONVERTER_CSS + POPUP_CSS);

  const settings = await linkSettings();
  const version = String(await invoke('version'));
  let account = (await invoke('account_status')) as AccountStatus | null;
  invoke('account_sync').catch(() => {
    // a failed sync is the host's to log; nothing here waits for it
  });
  applyDocumentTheme(settings.current.theme);

  let converter: ConverterControl | undefined;
  settings.follow((record) => {
    applyDocumentTheme(record.theme);
    converter?.setSettings(record);
  });

  const buildComputer = (el: HTMLElement) => {
    // Builds can overlap (a switch pressed twice quickly); only the latest may write the block.
    let generation = 0;
    let desktop: DesktopStatus = {};
    const build = async () => {
      const mine = ++generation;
      const ax = platform === 'mac' ? await accessibilityRow() : '';
      let autostart: boolean | undefined;
      try {
        const r = await invoke('autostart_status');
        if (typeof r === 'boolean') autostart = r;
      } catch {
        autostart = undefined;
      }
      if (platform === 'linux') {
        try {
          desktop = cleanDesktopStatus(await invoke('desktop_status'));
        } catch {
          desktop = {};
        }
      }
      if (mine !== generation) return;
      el.innerHTML =
        `<div class="et-set"><section class="et-set-group"><h2>This computer</h2>` +
        ax +
        row(
          'Pop up in Chrome, Edge, Brave, Arc',
          "Off when you use the Marlowen extension there, so you don't get two cards.",
          switchControl(
            'browsers',
            'Pop up in Chrome, Edge, Brave, Arc',
            settings.current.inBrowsers,
          ),
        ) +
        (autostart === undefined
          ? ''
          : row(
              'Open at login',
              undefined,
              switchControl('autostart', 'Open at login', autostart),
            )) +
        desktopRows(desktop, row) +
        row(
          `Marlowen ${version}`,
          `by Ostravel · ${SITE_NAME}`,
          `<button type="button" class="et-btn et-btn-ghost" data-computer="quit">Quit</button>`,
        ) +
        `</section></div>`;
    };
    el.addEventListener('click', (e) => {
      const btn = (e.target as Element | null)?.closest?.('button');
      if (!btn || !el.contains(btn)) return;
      const act = btn.getAttribute('data-computer');
      if (act === 'quit') {
        void invoke('quit');
        return;
      }
      if (act === 'ax') {
        void invoke('open_ax_settings');
        return;
      }
      if (act === 'copy-command' && desktop.cardCommand) {
        void invoke('write_clipboard', { text: desktop.cardCommand });
        return;
      }
      if (act === 'install-helper') {
        invoke('install_desktop_helper')
          .catch((e: unknown) =>
            window.alert(`The GNOME Shell helper was not installed: ${errorText(e)}`),
          )
          .finally(() => void build());
        return;
      }
      const which = btn.getAttribute('data-switch');
      const on = btn.getAttribute('data-val') === 'true';
      if (which === 'browsers') {
        settings.change({ inBrowsers: on });
        void build();
      } else if (which === 'autostart') {
        void invoke('set_autostart', { on }).then(build);
      }
    });
    void build();
  };

  const mount = (view: string) => {
    converter?.destroy();
    converter = mountConverter(appContainer(), {
      view,
      getSettings: () => settings.current,
      changeSettings: (patch) => settings.change(patch),
      account: {
        get: () => account,
        signIn: () => {
          invoke('sign_in').catch((e: unknown) => {
            const text = errorText(e);
            if (!/cancel/i.test(text)) window.alert(text);
          });
        },
        signOut: () => void invoke('sign_out'),
        manage: () => void invoke('open_url', { url: MANAGE_URL }),
      },
      version,
      settingsExtra: buildComputer,
    });
  };

  mount(String(await invoke('popup_view')));

  listen('popup-view', (e) => mount(e.payload === 'settings' ? 'settings' : 'main'));
  listen('account', (e) => {
    account = e.payload as AccountStatus | null;
    converter?.refreshAccount();
  });

  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') void invoke('hide_popup');
  });
}

installErrorReporting();
void start();
