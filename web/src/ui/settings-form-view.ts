// Markup of the settings form. Pure functions from the record to HTML text: every piece of outside
// text (zone names) goes through esc.
import { cityName, gmtLabel, localZone, offsetSeconds } from '../engine/index.ts';
import { esc } from './dom.ts';
import { ICONS } from './icons.ts';
import { MAX_EXTRA_ZONES, resolveDateOrder, type Settings } from './settings-model.ts';

/** Which zone picker is open under its row. */
export type OpenPicker = 'zone' | 'extra' | undefined;

function isMacPlatform(): boolean {
  const p = navigator.platform || navigator.userAgent || '';
  return /Mac|iPhone|iPad/.test(p);
}

export function platformTexts(): { shortcut: string; modifier: string } {
  return isMacPlatform()
    ? { shortcut: '⌥⇧E', modifier: '⌥' }
    : { shortcut: 'Alt+Shift+E', modifier: 'Alt' };
}

function zoneLabel(zone: string): string {
  const z = zone === 'auto' ? localZone() : zone;
  const city = zone === 'auto' ? `Auto · ${cityName(z)}` : cityName(z);
  return `${esc(city)} <span class="et-muted">${esc(gmtLabel(offsetSeconds(Date.now(), z)))}</span>`;
}

function row(
  label: string,
  explain: string | undefined,
  control: string,
  col = false,
  id?: string,
): string {
  const cls = col ? 'et-set-row et-set-col' : 'et-set-row';
  const small = explain === undefined ? '' : `<small>${explain}</small>`;
  const named = id === undefined ? '' : ` id="${id}"`;
  return `<div class="${cls}"><div class="et-set-label"><span${named}>${esc(label)}</span>${small}</div>${control}</div>`;
}

function seg(key: keyof Settings, label: string, value: unknown, opts: [string, string][]): string {
  const buttons = opts
    .map(
      ([val, text]) =>
        `<button type="button" data-val="${esc(val)}" aria-pressed="${String(value) === val}">${esc(text)}</button>`,
    )
    .join('');
  return `<div class="et-seg" role="group" aria-label="${esc(label)}" data-key="${esc(key)}">${buttons}</div>`;
}

export interface SettingsFormInput {
  settings: Settings;
  open: OpenPicker;
  /** Prefix of the form's element ids, unique in the document. */
  uid: string;
  appearance: boolean;
}

/** The whole form; an open picker's row holds an empty `.et-set-picker` for the picker. */
export function settingsFormHtml(f: SettingsFormInput): string {
  const { settings: s, open, uid } = f;
  const { shortcut, modifier } = platformTexts();
  const order = resolveDateOrder({ ...s, dateOrder: 'auto' }) === 'MDY' ? 'Apr 5' : '4 May';
  const chips = s.extraZones
    .map(
      (z) =>
        `<span class="et-chip" data-zone="${esc(z)}">${esc(cityName(z))}` +
        `<button type="button" data-remove="${esc(z)}" aria-label="Remove ${esc(z)}" title="Remove ${esc(z)}">${ICONS.close}</button></span>`,
    )
    .join('');
  const add =
    s.extraZones.length < MAX_EXTRA_ZONES
      ? `<button type="button" class="et-chip et-chip-add" data-open="extra" aria-expanded="${open === 'extra'}" aria-label="Add a time zone to also show">${ICONS.plus}Add</button>`
      : '';
  const picker = (which: OpenPicker) =>
    open === which ? `<div class="et-set-picker" data-picker="${which}"></div>` : '';

  return (
    `<div class="et-set">` +
    `<section class="et-set-group"><h2>Time zone</h2>` +
    row(
      'Default time zone',
      'Times without a zone are read in it, and results are shown in it.',
      // Named by its row and its value: "Default time zone Auto · Berlin UTC+1".
      `<button type="button" class="et-select" id="${uid}-zone" data-open="zone" aria-expanded="${open === 'zone'}" ` +
        `aria-labelledby="${uid}-zone-label ${uid}-zone">${zoneLabel(s.zone)}${ICONS.chevron}</button>`,
      false,
      `${uid}-zone-label`,
    ) +
    picker('zone') +
    row(
      'Also show',
      'Up to four more zones under every result.',
      `<div class="et-chips">${chips}${add}</div>`,
    ) +
    picker('extra') +
    `</section>` +
    `<section class="et-set-group"><h2>Reading</h2>` +
    row(
      'Bare numbers',
      'Auto goes by length: 10 digits = seconds, 13 = ms, 16 = µs, 19 = ns.',
      seg('numberUnit', 'Bare numbers', s.numberUnit, [
        ['auto', 'Auto'],
        ['s', 's'],
        ['ms', 'ms'],
        ['us', 'µs'],
        ['ns', 'ns'],
      ]),
    ) +
    row(
      '04/05/2024 means',
      esc(
        `Only when both numbers could be the month. Auto follows your browser language (${order}).`,
      ),
      seg('dateOrder', '04/05/2024 means', s.dateOrder, [
        ['auto', 'Auto'],
        ['MDY', 'Apr 5'],
        ['DMY', '4 May'],
      ]),
    ) +
    row(
      'Clock',
      undefined,
      seg('hour12', 'Clock', s.hour12, [
        ['false', '24-hour'],
        ['true', '12-hour'],
      ]),
    ) +
    `</section>` +
    `<section class="et-set-group"><h2>Pop-up</h2>` +
    row(
      'When you select a time',
      esc(
        `Shortcut ${shortcut} and the right-click menu always work, even for numbers we're unsure about.`,
      ),
      seg('trigger', 'When you select a time', s.trigger, [
        ['button', 'Show a button'],
        ['instant', 'Show the card'],
        ['modifier', `Only with ${modifier} held`],
      ]),
      true,
    ) +
    (f.appearance
      ? row(
          'Appearance',
          undefined,
          seg('theme', 'Appearance', s.theme, [
            ['auto', 'Auto'],
            ['light', 'Light'],
            ['dark', 'Dark'],
          ]),
        )
      : '') +
    `</section>` +
    `</div>`
  );
}
