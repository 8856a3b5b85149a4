// The welcome window: a few lines about the product and sample timestamps to try right here,
// with the pill and the card floating over the page.
import {
  addStyle,
  appContainer,
  installCopyHook,
  installErrorReporting,
  invoke,
  platform,
  type Platform,
} from './bridge.ts';
import { Floater } from '../ui/float.ts';
import { cleanSettings, type Settings } from '../ui/settings-model.ts';
import { icon } from '../ui/icons.ts';
import { esc } from '../ui/dom.ts';
import { tokensCss } from '../ui/tokens.ts';
import { UI_CSS } from '../ui/ui-css.ts';

const WELCOME_CSS = `
html, body { margin: 0; }
body {
  background: var(--ov-bg);
  color: var(--ov-text);
  font-family: var(--ov-font-sans);
  -webkit-user-select: none;
  user-select: none;
}
.wl { padding: 40px 44px; }
.wl-hd { display: flex; align-items: center; gap: 14px; margin-bottom: 18px; }
.wl-hd svg { flex: none; }
.wl h1 { font-size: 30px; line-height: 1.15; font-weight: 700; letter-spacing: -0.01em; margin: 0; }
.wl p { font-size: 15px; line-height: 1.55; color: var(--ov-text-secondary); margin: 0 0 22px; }
.wl-box {
  background: var(--ov-surface);
  border-radius: 16px;
  box-shadow: var(--ov-shadow-card);
  padding: 20px 22px;
}
.wl-box h2 { font-size: 15px; font-weight: 600; margin: 0 0 10px; }
.wl-samples {
  font-family: var(--ov-font-mono);
  font-size: 14px;
  line-height: 2;
  -webkit-user-select: text;
  user-select: text;
  cursor: text;
}
.wl-ts { text-decoration: underline dotted; text-underline-offset: 3px; text-decoration-color: var(--ov-accent); }
.wl-box p.wl-hint { font-size: 13px; margin: 12px 0 0; }
.wl-box p.wl-hint b { color: var(--ov-text); font-weight: 600; }
`;

export function placeText(p: Platform): string {
  if (p === 'mac') return 'in the menu bar';
  if (p === 'windows') return 'in the system tray';
  return 'in the top bar';
}

export function shortcutText(p: Platform): string {
  return p === 'mac' ? '⌥⇧E' : 'Alt+Shift+E';
}

function page(p: Platform): string {
  const ts = (t: string) => `<span class="wl-ts">${esc(t)}</span>`;
  return (
    `<main class="wl">` +
    `<header class="wl-hd">${icon(48, 'dw')}<h1>Marlowen is ready.</h1></header>` +
    `<p>Select a timestamp or date in any app — a terminal, your editor, a log viewer, chat — and a small Marlowen button appears next to it; click it to see the time in your time zone. Marlowen lives ${esc(placeText(p))}.</p>` +
    `<section class="wl-box"><h2>Try it here</h2>` +
    `<div class="wl-samples">` +
    `<div>"created_at": ${ts('1730793600')}</div>` +
    `<div>time=${ts('2024-11-05T08:00:00.123Z')} level=info</div>` +
    `<div>expires = ${ts('2024-11-05 16:00:00')}</div>` +
    `</div>` +
    `<p class="wl-hint">Drag across a time or double-click a number, then click the button. <b>${esc(shortcutText(p))}</b> opens the card straight away — and works in apps where no button appears.</p>` +
    `</section>` +
    `</main>`
  );
}

async function start(): Promise<void> {
  installCopyHook();
  addStyle(tokensCss(':root') + UI_CSS + WELCOME_CSS);
  appContainer().innerHTML = page(platform);

  let settings: Settings = cleanSettings(await invoke('get_settings'));

  const floater: Floater = new Floater({
    getSettings: () => settings,
    onSettingsChange: (patch) => {
      settings = cleanSettings({ ...settings, ...patch });
      void invoke('set_settings', { value: settings });
      floater.setSettings(settings);
    },
    onOpenSettings: () => void invoke('open_popup', { view: 'settings' }),
  }).attach();
}

installErrorReporting();
void start();
