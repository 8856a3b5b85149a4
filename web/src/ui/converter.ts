// The popup's content: a live Unix clock, a field that converts whatever is typed or pasted, and
// the settings view. It talks to no host command itself; its owner passes in every action.
import { cityName, epochs, gmtLabel, offsetSeconds } from '../engine/index.ts';
import { Card } from './card.ts';
import { copyText, esc } from './dom.ts';
import { icon, ICONS } from './icons.ts';
import { mountSettings, type SettingsFormControl } from './settings-form.ts';
import { resolveZone, type Settings } from './settings-model.ts';
import { SITE_NAME } from './site.ts';

export interface AccountStatus {
  signedIn?: boolean;
  name?: string | null;
  email?: string | null;
}

export interface ConverterOptions {
  view?: string;
  getSettings(): Settings;
  changeSettings(patch: Partial<Settings>): void;
  account: {
    get(): AccountStatus | null | undefined;
    signIn(): void;
    signOut(): void;
    manage(): void;
  };
  version: string;
  settingsExtra(element: HTMLElement): void;
}

export interface ConverterControl {
  setSettings(record: Settings): void;
  refreshAccount(): void;
  destroy(): void;
}

export const HINTS = Object.freeze([
  '1730793600',
  '1730793600123',
  '2024-11-05T08:00:00Z',
  'Tue, 05 Nov 2024 08:00:00 GMT',
  '2024年11月5日 16:00',
]);

const TICK_MS = 250;

/** What the converter lays out beyond the shared classes; owners include it after them. */
export const CONVERTER_CSS = `
.et-sp{flex:1}
.et-pop-title{margin:0;font-size:14px;font-weight:700}
.et-pop-main{display:flex;flex-direction:column;gap:12px}
.et-now .et-now-s{font-size:15px;font-weight:600}
.et-now .et-now-ms{margin-left:auto}
.et-input input{font-family:var(--ov-font-mono)}
.et-clear{flex:none;padding:0 4px;border:0;background:transparent;color:var(--ov-text-tertiary);font-size:12px;font-weight:500;cursor:pointer}
.et-clear:hover{color:var(--ov-text)}
.et-hints[hidden]{display:none}
.et-slot{min-height:0}
.et-default{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.et-pop-ft .et-link{font-size:12px}
.et-account h2{margin:0;font-size:14px;font-weight:600}
.et-account p{margin:0;font-size:12.5px;line-height:1.5;color:var(--ov-text-secondary)}
.et-account-who{display:flex;align-items:center;gap:10px;font-size:13.5px}
.et-account-mail{font-size:12px;color:var(--ov-text-secondary)}
.et-avatar-lg{width:32px;height:32px;font-size:14px}
`;
const COPIED_MS = 1200;

function randomId(): string {
  const chars = '0123456789abcdefghijklmnopqrstuvwxyz';
  const bytes = new Uint8Array(6);
  crypto.getRandomValues(bytes);
  let out = '';
  for (const b of bytes) out += chars[b % chars.length];
  return out;
}

function nowNs(): bigint {
  return BigInt(Date.now()) * 1_000_000n;
}

function initial(name: string | null | undefined): string {
  const first = typeof name === 'string' ? Array.from(name.trim())[0] : undefined;
  return first ?? '?';
}

function zoneNow(zone: string): string {
  return gmtLabel(offsetSeconds(Date.now(), zone));
}

export function mountConverter(
  container: HTMLElement,
  options: ConverterOptions,
): ConverterControl {
  let view: 'main' | 'settings' = options.view === 'settings' ? 'settings' : 'main';
  let text = '';
  const snapshot = nowNs();
  const iconId = `etpop${randomId()}`;
  let form: SettingsFormControl | undefined;

  // The record the card was last given, to tell which changes make it read its text again.
  let shown = options.getSettings();
  const card = new Card({
    settings: shown,
    mode: 'bare',
    onSettingsChange: (patch: Partial<Settings>) => options.changeSettings(patch),
  });

  const panel = document.createElement('div');
  panel.className = 'et-pop';
  container.replaceChildren(panel);

  const account = (): AccountStatus => options.account.get() ?? { signedIn: false };

  const showCard = () => {
    if (text.trim()) card.show(text);
    else card.show('now', { ns: snapshot });
  };

  const mainFooter = (): string => {
    const a = account();
    if (a.signedIn) {
      return (
        `<span class="et-avatar">${esc(initial(a.name))}</span>` +
        `<span class="et-sync">Synced</span><span class="et-sp"></span>` +
        `<button type="button" class="et-link" data-act="manage">${esc(SITE_NAME)}/account</button>`
      );
    }
    const home = resolveZone(options.getSettings());
    return (
      `<span class="et-default">Default: ${esc(cityName(home))} · ${esc(zoneNow(home))}</span>` +
      `<span class="et-sp"></span>` +
      `<button type="button" class="et-link" data-act="signin">Sign in to sync</button>`
    );
  };

  const clearButton = () =>
    `<button type="button" class="et-clear" data-act="clear">Clear</button>`;

  const renderMain = () => {
    const hints = HINTS.map(
      (h) => `<button type="button" data-act="hint" data-hint="${esc(h)}">${esc(h)}</button>`,
    ).join('');
    panel.innerHTML =
      `<header class="et-pop-hd">${icon(22, iconId)}<h1 class="et-pop-title">Marlowen</h1><span class="et-sp"></span>` +
      `<button type="button" class="et-ib" data-act="settings" title="Settings" aria-label="Settings">${ICONS.gear}</button></header>` +
      `<main class="et-pop-main">` +
      // Each clock button reads "Copy 1730793600 seconds": what a press puts on the clipboard.
      `<div class="et-now" role="group" aria-label="Now"><span class="et-now-label" aria-hidden="true">Now</span>` +
      `<button type="button" class="et-now-s" data-act="copy-now"><span class="et-sr">Copy </span><span class="et-now-v"></span> <small>seconds</small></button>` +
      `<button type="button" class="et-now-ms" data-act="copy-now"><span class="et-sr">Copy </span><span class="et-now-v"></span> <small>ms</small></button></div>` +
      `<div class="et-input"><input type="text" placeholder="Paste a timestamp or any date…" aria-label="Timestamp or date" spellcheck="false" autocomplete="off" autocapitalize="off">` +
      (text ? clearButton() : '') +
      `</div>` +
      // A render goes by the text itself (Clear shows for blanks too); typing goes by its content.
      `<div class="et-hints" role="group" aria-label="Examples"${text ? ' hidden' : ''}>${hints}</div>` +
      `<div class="et-slot"></div>` +
      `</main>` +
      `<footer class="et-pop-ft">${mainFooter()}</footer>`;
    const input = panel.querySelector('input')!;
    input.value = text;
    input.addEventListener('input', () => onType(input));
    panel.querySelector('.et-slot')!.appendChild(card.host);
    tick();
    showCard();
    setTimeout(() => {
      if (input.isConnected) input.focus();
    }, 0);
  };

  const onType = (input: HTMLInputElement) => {
    text = input.value;
    const hints = panel.querySelector<HTMLElement>('.et-hints');
    if (hints) hints.hidden = text.trim() !== '';
    const row = input.parentElement!;
    const clear = row.querySelector('[data-act="clear"]');
    if (text && !clear) input.insertAdjacentHTML('afterend', clearButton());
    else if (!text && clear) clear.remove();
    showCard();
  };

  const accountBlock = (): string => {
    const a = account();
    if (a.signedIn) {
      return (
        `<div class="et-account"><div class="et-account-who">` +
        `<span class="et-avatar et-avatar-lg">${esc(initial(a.name))}</span>` +
        `<div><b>${esc(a.name ?? '')}</b><div class="et-account-mail">${esc(a.email ?? '')}</div></div></div>` +
        `<p>These settings sync through your Ostravel account to every browser you sign in on. Manage them any time on ${esc(SITE_NAME)}.</p>` +
        `<div class="et-row-btns">` +
        `<button type="button" class="et-btn et-btn-ghost" data-act="manage">Manage on ${esc(SITE_NAME)}</button>` +
        `<button type="button" class="et-btn et-btn-ghost" data-act="signout">Sign out</button></div></div>`
      );
    }
    return (
      `<div class="et-account"><h2>Use the same settings everywhere</h2>` +
      `<p>Sign in with your Ostravel account and your default time zone follows you to every browser you use. Optional — Marlowen works fully without it.</p>` +
      `<div class="et-row-btns"><button type="button" class="et-btn et-btn-ink" data-act="signin">Continue with Google</button></div></div>`
    );
  };

  const renderSettings = () => {
    panel.innerHTML =
      `<header class="et-pop-hd"><button type="button" class="et-ib" data-act="back" aria-label="Back" title="Back">${ICONS.back}</button>` +
      `<h1 class="et-pop-title">Settings</h1><span class="et-sp"></span></header>` +
      `<main class="et-pop-main et-pop-set"><div class="et-form"></div><div class="et-extra"></div>${accountBlock()}</main>` +
      `<footer class="et-pop-ft"><span>Marlowen ${esc(options.version)}</span><span class="et-sp"></span><span>by Ostravel</span></footer>`;
    form = mountSettings(panel.querySelector<HTMLElement>('.et-form')!, {
      settings: options.getSettings(),
      onChange: (patch) => options.changeSettings(patch),
      appearance: true,
    });
    options.settingsExtra(panel.querySelector<HTMLElement>('.et-extra')!);
    // The view was replaced under the keyboard: start it again at the top of the new one.
    panel.querySelector<HTMLElement>('[data-act="back"]')!.focus({ preventScroll: true });
  };

  const render = () => {
    form = undefined;
    if (view === 'main') renderMain();
    else renderSettings();
  };

  const tick = () => {
    if (view !== 'main') return;
    const e = epochs(nowNs());
    const set = (cls: string, value: string, unit: string) => {
      const btn = panel.querySelector<HTMLElement>(`.${cls}`);
      if (!btn || btn.hasAttribute('data-copied')) return;
      btn.querySelector('.et-now-v')!.textContent = value;
      btn.querySelector('small')!.textContent = unit;
    };
    set('et-now-s', e.s, 'seconds');
    set('et-now-ms', e.ms, 'ms');
  };
  const timer = setInterval(tick, TICK_MS);

  const copiedTimers = new Map<Element, ReturnType<typeof setTimeout>>();
  const copyNow = async (btn: HTMLElement) => {
    const value = btn.querySelector('.et-now-v')?.textContent ?? '';
    if (!value || !(await copyText(value))) return;
    btn.setAttribute('data-copied', '');
    btn.querySelector('small')!.textContent = 'copied';
    clearTimeout(copiedTimers.get(btn));
    copiedTimers.set(
      btn,
      setTimeout(() => {
        copiedTimers.delete(btn);
        btn.removeAttribute('data-copied');
      }, COPIED_MS),
    );
  };

  panel.addEventListener('click', (e) => {
    const btn = (e.target as Element | null)?.closest?.('button');
    if (!btn || !panel.contains(btn)) return;
    // The card handles its own buttons inside its shadow root; those clicks arrive retargeted at
    // its host element and never resolve to a button here.
    switch (btn.getAttribute('data-act')) {
      case 'hint':
        text = btn.getAttribute('data-hint') ?? '';
        render();
        break;
      case 'settings':
        view = 'settings';
        render();
        break;
      case 'back':
        view = 'main';
        render();
        break;
      case 'clear':
        text = '';
        render();
        break;
      case 'copy-now':
        void copyNow(btn);
        break;
      case 'signin':
        options.account.signIn();
        break;
      case 'signout':
        options.account.signOut();
        break;
      case 'manage':
        options.account.manage();
        break;
    }
  });

  render();

  return {
    setSettings(record: Settings) {
      const reread =
        record.zone !== shown.zone ||
        record.numberUnit !== shown.numberUnit ||
        record.dateOrder !== shown.dateOrder;
      shown = record;
      card.setSettings(record);
      // The card re-reads with the instant it was given; an empty field stands for the word now,
      // which read afresh is the moment of this change rather than the moment of opening.
      if (reread && !text.trim()) card.show('now', { keep: true });
      form?.update(record);
      if (view === 'main') {
        const ft = panel.querySelector('.et-pop-ft');
        if (ft) ft.innerHTML = mainFooter();
      }
    },
    refreshAccount() {
      render();
    },
    destroy() {
      clearInterval(timer);
    },
  };
}
