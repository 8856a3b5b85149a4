// The welcome window: a few lines about the product and sample timestamps to try right here,
// with the pill and the card floating over the page.
import { installCopyHook, invoke } from './bridge.ts';
import { installErrorReporting } from './error-reporting.ts';
import { addStyle, appContainer } from './page-document.ts';
import { platform, type Platform } from './platform.ts';
import { linkSettings } from './settings-link.ts';
import { Floater } from '../ui/float.ts';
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
.et-wl { padding: 40px 44px; }
.et-wl-hd { display: flex; align-items: center; gap: 14px; margin-bottom: 18px; }
.et-wl-hd svg { flex: none; }
.et-wl h1 { font-size: 30px; line-height: 1.15; font-weight: 700; letter-spacing: -0.01em; margin: 0; }
.et-wl p { font-size: 15px; line-height: 1.55; color: var(--ov-text-secondary); margin: 0 0 22px; }
.et-wl-box {
  background: var(--ov-surface);
  border-radius: 16px;
  box-shadow: var(--ov-shadow-card);
  padding: 20px 22px;
}
.et-wl-box h2 { font-size: 15px; font-weight: 600; margin: 0 0 10px; }
.et-wl-samples {
  font-family: var(--ov-font-mono);
  font-size: 14px;
  line-height: 2;
  -webkit-user-select: text;
  user-select: text;
  cursor: text;
}
.et-wl-ts { text-decoration: underline dotted; text-underline-offset: 3px; text-decoration-color: var(--ov-accent); }
.et-wl-try {
  position: absolute;
  width: 1px;
  height: 1px;
  overflow: hidden;
  clip-path: inset(50%);
  white-space: nowrap;
  border: 0;
  padding: 0;
  -webkit-user-select: none;
  user-select: none;
}
.et-wl-try:focus {
  position: static;
  width: auto;
  height: 22px;
  clip-path: none;
  margin-left: 8px;
  padding: 0 8px;
  border-radius: var(--ov-radius-xs);
  background: var(--ov-fill);
  color: var(--ov-text);
  font-family: var(--ov-font-sans);
  font-size: 12px;
  cursor: pointer;
}
.et-wl-box p.et-wl-hint { font-size: 13px; margin: 12px 0 0; }
.et-wl-box p.et-wl-hint b { color: var(--ov-text); font-weight: 600; }
.et-wl-box + .et-wl-box { margin-top: 18px; }
.et-wl-box p.et-wl-ax-text { font-size: 14px; margin: 0 0 14px; }
`;

// macOS lets a program read what is selected in other apps only once the user allows it; until
// then the page asks for it and looks again every second.
const AX_POLL_MS = 1000;

export function placeText(p: Platform): string {
  if (p === 'mac') return 'in the menu bar';
  if (p === 'windows') return 'in the system tray';
  return 'in the top bar';
}

export function shortcutText(p: Platform): string {
  return p === 'mac' ? '⌥⇧E' : 'Alt+Shift+E';
}

function page(p: Platform, askAx: boolean): string {
  // Each sample is followed by a button that shows only while it has the keyboard, so that the
  // card can be tried without a mouse. (A focusable sample itself could no longer be dragged
  // across.)
  const ts = (t: string) =>
    `<span class="et-wl-ts">${esc(t)}</span>` +
    `<button type="button" class="et-wl-try" data-try="${esc(t)}">Show ${esc(t)} in the card</button>`;
  const heading = askAx ? 'Allow Marlowen to read selections.' : 'Marlowen is ready.';
  const ax = askAx
    ? `<section class="et-wl-box et-wl-ax"><h2>Allow Accessibility access</h2>` +
      `<p class="et-wl-ax-text">macOS asks before an app may read the text you select in other apps. Open System Settings, then Privacy &amp; Security → Accessibility, and turn Marlowen on. This page notices by itself once it is allowed.</p>` +
      `<button type="button" class="et-btn et-btn-ink" data-act="ax-settings">Open System Settings</button>` +
      `</section>`
    : '';
  return (
    `<main class="et-wl">` +
    `<header class="et-wl-hd">${icon(48, 'dw')}<h1>${esc(heading)}</h1></header>` +
    `<p>Select a timestamp or date in any app — a terminal, your editor, a log viewer, chat — and a small Marlowen button appears next to it; click it to see the time in your time zone. Marlowen lives ${esc(placeText(p))}.</p>` +
    ax +
    `<section class="et-wl-box"><h2>Try it here</h2>` +
    `<div class="et-wl-samples">` +
    `<div>"created_at": ${ts('1730793600')}</div>` +
    `<div>time=${ts('2024-11-05T08:00:00.123Z')} level=info</div>` +
    `<div>expires = ${ts('2024-11-05 16:00:00')}</div>` +
    `</div>` +
    `<p class="et-wl-hint">Drag across a time or double-click a number, then click the button. <b>${esc(shortcutText(p))}</b> opens the card straight away — and works in apps where no button appears.</p>` +
    `</section>` +
    `</main>`
  );
}

async function axAllowed(): Promise<boolean> {
  try {
    return (await invoke('ax_status')) === true;
  } catch {
    return false;
  }
}

async function start(): Promise<void> {
  installCopyHook();
  addStyle(tokensCss(':root') + UI_CSS + WELCOME_CSS);
  const app = appContainer();
  let askAx = platform === 'mac' && !(await axAllowed());
  app.innerHTML = page(platform, askAx);
  app.addEventListener('click', (e) => {
    const btn = (e.target as Element | null)?.closest?.('[data-act="ax-settings"]');
    if (btn) void invoke('open_ax_settings');
  });
  if (askAx) {
    let asking = false;
    const poll = setInterval(() => {
      if (asking) return;
      asking = true;
      void axAllowed().then((allowed) => {
        asking = false;
        if (!allowed || !askAx) return;
        askAx = false;
        clearInterval(poll);
        // The watcher could not start without the permission; now it can.
        void invoke('ax_granted');
        app.innerHTML = page(platform, false);
      });
    }, AX_POLL_MS);
  }

  const settings = await linkSettings();
  const floater = new Floater({
    getSettings: () => settings.current,
    onSettingsChange: (patch) => settings.change(patch),
    onOpenSettings: () => void invoke('open_popup', { view: 'settings' }),
  }).attach();
  settings.follow((record) => floater.setSettings(record));

  app.addEventListener('click', (e) => {
    const btn = (e.target as Element | null)?.closest?.<HTMLElement>('[data-try]');
    const sample = btn?.previousElementSibling;
    if (btn && sample) floater.openFrom(btn.dataset['try'] ?? '', sample, btn);
  });
}

installErrorReporting();
void start();
