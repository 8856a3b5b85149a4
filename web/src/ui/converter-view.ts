// Markup of the popup's two views. Pure functions from state to HTML text: every piece of outside
// text (the typed text, the account's name and address, zone names) goes through esc.
import { cityName, gmtLabel, offsetSeconds } from '../engine/index.ts';
import { esc } from './dom.ts';
import { icon, ICONS } from './icons.ts';
import { SITE_NAME } from './site.ts';

export interface AccountStatus {
  signedIn?: boolean;
  name?: string | null;
  email?: string | null;
}

export const HINTS = Object.freeze([
  '1730793600',
  '1730793600123',
  '2024-11-05T08:00:00Z',
  'Tue, 05 Nov 2024 08:00:00 GMT',
  '2024年11月5日 16:00',
]);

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

function initial(name: string | null | undefined): string {
  const first = typeof name === 'string' ? Array.from(name.trim())[0] : undefined;
  return first ?? '?';
}

function zoneNow(zone: string): string {
  return gmtLabel(offsetSeconds(Date.now(), zone));
}

/** The main view's footer: the account, or the home zone and a way to sign in. */
export function mainFooter(account: AccountStatus, home: string): string {
  if (account.signedIn) {
    return (
      `<span class="et-avatar">${esc(initial(account.name))}</span>` +
      `<span class="et-sync">Synced</span><span class="et-sp"></span>` +
      `<button type="button" class="et-link" data-act="manage">${esc(SITE_NAME)}/account</button>`
    );
  }
  return (
    `<span class="et-default">Default: ${esc(cityName(home))} · ${esc(zoneNow(home))}</span>` +
    `<span class="et-sp"></span>` +
    `<button type="button" class="et-link" data-act="signin">Sign in to sync</button>`
  );
}

export function clearButton(): string {
  return `<button type="button" class="et-clear" data-act="clear">Clear</button>`;
}

export interface MainViewInput {
  /** The id of the logo's gradient, unique in the document. */
  iconId: string;
  /** The text in the field. */
  text: string;
  footer: string;
}

/** The clock, the field, the examples and an empty slot the card goes into. */
export function mainView(v: MainViewInput): string {
  const hints = HINTS.map(
    (h) => `<button type="button" data-act="hint" data-hint="${esc(h)}">${esc(h)}</button>`,
  ).join('');
  return (
    `<header class="et-pop-hd">${icon(22, v.iconId)}<h1 class="et-pop-title">Marlowen</h1><span class="et-sp"></span>` +
    `<button type="button" class="et-ib" data-act="settings" title="Settings" aria-label="Settings">${ICONS.gear}</button></header>` +
    `<main class="et-pop-main">` +
    // Each clock button reads "Copy 1730793600 seconds": what a press puts on the clipboard.
    `<div class="et-now" role="group" aria-label="Now"><span class="et-now-label" aria-hidden="true">Now</span>` +
    `<button type="button" class="et-now-s" data-act="copy-now"><span class="et-sr">Copy </span><span class="et-now-v"></span> <small>seconds</small></button>` +
    `<button type="button" class="et-now-ms" data-act="copy-now"><span class="et-sr">Copy </span><span class="et-now-v"></span> <small>ms</small></button></div>` +
    `<div class="et-input"><input type="text" placeholder="Paste a timestamp or any date…" aria-label="Timestamp or date" spellcheck="false" autocomplete="off" autocapitalize="off">` +
    (v.text ? clearButton() : '') +
    `</div>` +
    // A render goes by the text itself (Clear shows for blanks too); typing goes by its content.
    `<div class="et-hints" role="group" aria-label="Examples"${v.text ? ' hidden' : ''}>${hints}</div>` +
    `<div class="et-slot"></div>` +
    `</main>` +
    `<footer class="et-pop-ft">${v.footer}</footer>`
  );
}

function accountBlock(account: AccountStatus): string {
  if (account.signedIn) {
    return (
      `<div class="et-account"><div class="et-account-who">` +
      `<span class="et-avatar et-avatar-lg">${esc(initial(account.name))}</span>` +
      `<div><b>${esc(account.name ?? '')}</b><div class="et-account-mail">${esc(account.email ?? '')}</div></div></div>` +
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
}

/** The settings view: a slot for the form, one for the owner's block, and the account. */
export function settingsView(version: string, account: AccountStatus): string {
  return (
    `<header class="et-pop-hd"><button type="button" class="et-ib" data-act="back" aria-label="Back" title="Back">${ICONS.back}</button>` +
    `<h1 class="et-pop-title">Settings</h1><span class="et-sp"></span></header>` +
    `<main class="et-pop-main et-pop-set"><div class="et-form"></div><div class="et-extra"></div>${accountBlock(account)}</main>` +
    `<footer class="et-pop-ft"><span>Marlowen ${esc(version)}</span><span class="et-sp"></span><span>by Ostravel</span></footer>`
  );
}
