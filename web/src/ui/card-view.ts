// Markup of the result card's parts. Pure functions from state to HTML text: every piece of
// outside text (the selection, zone names, engine notes) goes through esc.
import {
  cityName,
  copyRows,
  inZone,
  relative,
  type Candidate,
  type ParseResult,
  type ZoneDisplay,
} from '../engine/index.ts';
import { esc } from './dom.ts';
import { ICONS, icon } from './icons.ts';
import type { Settings } from './settings-model.ts';

export type CardMode = 'float' | 'bare';
export type PickerKind = 'source' | 'display';

export interface HeaderInput {
  mode: CardMode;
  source: string;
  tooltip?: string;
  kind: string;
  settings: boolean;
  close: boolean;
}

export function header(h: HeaderInput): string {
  return (
    // Not a header element: inside a page's main area the card must not add a banner landmark.
    '<div class="hd">' +
    (h.mode === 'float' ? `<span class="logo">${icon(20, 'etcard')}</span>` : '') +
    '<div class="src">' +
    `<div class="src-text"${h.tooltip !== undefined ? ` title="${esc(h.tooltip)}"` : ''}>${esc(h.source)}</div>` +
    `<div class="src-kind">${esc(h.kind)}</div></div>` +
    (h.settings
      ? `<button type="button" class="ib" data-act="settings" title="Settings" aria-label="Settings">${ICONS.gear}</button>`
      : '') +
    (h.close
      ? `<button type="button" class="ib" data-act="close" title="Close (Esc)" aria-label="Close">${ICONS.close}</button>`
      : '') +
    '</div>'
  );
}

/** The kind line: where it was found, the reading's label and detail, and its zone. */
export function kindLine(result: ParseResult, c: Candidate): string {
  const parts: string[] = [];
  if (result.found !== undefined) parts.push('Found in selection');
  parts.push(c.label);
  if (c.detail) parts.push(c.detail);
  const z = c.zone;
  if (z?.kind === 'fixed') parts.push(z.label);
  else if (z?.kind === 'iana') parts.push(z.id);
  else if (z?.kind === 'assumed') parts.push('no time zone');
  return parts.join(' · ');
}

/** A heading of the given level, without the look of one: the card styles its own text. */
function heading(level: number, cls: string, inner: string): string {
  return `<div class="${cls}" role="heading" aria-level="${level}">${inner}</div>`;
}

export function nothingBody(level: number): string {
  return (
    '<div class="body"><div class="empty">' +
    heading(level, 'empty-title', 'Nothing to convert') +
    '<p>Try a Unix timestamp (s, ms, µs, ns), an ISO 8601 or RFC 2822 date, a log time like ' +
    '<code>05/Nov/2024:08:00:00 +0000</code>, or a date such as 2024年11月5日 16:00.</p></div></div>'
  );
}

export function pickerBody(kind: PickerKind, level: number): string {
  return (
    '<div class="body"><div class="pk-title">' +
    `<button type="button" class="ib" data-act="picker-cancel" aria-label="Back">${ICONS.back}</button>` +
    heading(level, 'pk-heading', kind === 'source' ? 'Read the text as' : 'Show in') +
    '</div>' +
    '<div class="pk-host"></div></div>'
  );
}

export interface ResultInput {
  result: ParseResult;
  index: number;
  settings: Settings;
  home: string;
  /** The computer's zone. */
  here: string;
  displayZone: string | undefined;
  canChange: boolean;
  copied: string | undefined;
  /** The level of the card's heading, the instant on display. */
  level: number;
}

export interface ResultView {
  html: string;
  /** What the card says first: the instant with its zone, and how long ago or ahead it is. */
  headline: string;
  /** The value of every copy row, shown or not, by row id. */
  values: Map<string, string>;
}

const MAIN = new Set(['s', 'ms', 'iso-utc', 'iso']);
const FINE = new Set(['us', 'ns']);

function zoneShort(d: ZoneDisplay): string {
  return d.abbr !== undefined && d.abbr !== 'UTC' ? d.abbr : d.gmt;
}

/** "Nov 6" out of "Wed, Nov 6, 2024". */
function monthDay(dateLong: string): string {
  return dateLong.split(', ')[1] ?? '';
}

export function resultBody(v: ResultInput): ResultView {
  const { result, settings, home } = v;
  const c = result.candidates[v.index]!;
  const hour12 = settings.hour12;
  const dz = v.displayZone ?? home;
  const d = inZone(c.ns, dz, hour12);
  let html = '<div class="body">';

  if (result.candidates.length > 1) {
    html +=
      '<div class="readas"><span class="readas-label" aria-hidden="true">Read as</span>' +
      // One choice among the readings: a radio group, entered with Tab on the chosen one and
      // moved through with the arrow keys.
      '<div class="seg" role="radiogroup" aria-label="Read as">' +
      result.candidates
        .map(
          (k, i) =>
            `<button type="button" role="radio" data-act="cand" data-i="${i}" title="${esc(k.label)}" ` +
            `aria-checked="${i === v.index}" tabindex="${i === v.index ? 0 : -1}">${esc(k.short)}</button>`,
        )
        .join('') +
      '</div></div>';
  }

  if (c.zone?.kind === 'assumed') {
    html +=
      '<div class="assume">No time zone in the text — read as ' +
      `<button type="button" class="link" data-act="pick-source">${esc(cityName(c.zone.id))}${ICONS.chevron}</button></div>`;
  }

  const makeDefault = v.displayZone !== undefined && v.displayZone !== home && v.canChange;
  const ampm = hour12 && d.ampm ? d.ampm : '';
  html +=
    '<div class="main">' +
    heading(
      v.level,
      'headline',
      `<div class="date">${esc(d.dateFull)}</div>` +
        `<div class="time"><span class="hms">${esc(d.time)}</span>` +
        (d.frac ? `<span class="frac">${esc(d.frac)}</span>` : '') +
        (ampm ? `<span class="ampm">${esc(ampm)}</span>` : '') +
        '</div>',
    ) +
    '<div class="zline">' +
    `<button type="button" class="chip" data-act="pick-display" title="Change time zone">` +
    `<span class="chip-city">${esc(cityName(dz))}</span><span class="chip-abbr">${esc(zoneShort(d))}</span>${ICONS.chevron}</button>` +
    `<span class="rel">${esc(relative(c.ns))}</span>` +
    (makeDefault
      ? '<button type="button" class="link" data-act="make-default">Make default</button>'
      : '') +
    '</div></div>';

  const here = v.here;
  const zones: string[] = [];
  for (const z of [...settings.extraZones, home, here]) {
    if (!zones.includes(z) && z !== dz) zones.push(z);
  }
  if (zones.length > 0) {
    html += '<div class="zones">';
    for (const z of zones) {
      const o = inZone(c.ns, z, hour12);
      const tag =
        z === here && z !== 'UTC'
          ? 'this computer'
          : z === home && v.displayZone !== undefined
            ? 'default'
            : '';
      html +=
        `<button type="button" class="zr" data-act="zone" data-zone="${esc(z)}" title="Show in ${esc(z)}">` +
        `<span class="zr-city"><span class="zr-name">${esc(cityName(z))}</span>` +
        (tag ? `<span class="tag">${tag}</span>` : '') +
        '</span><span class="zr-time">' +
        (o.dayKey !== d.dayKey ? `<span class="zr-day">${esc(monthDay(o.dateLong))}</span> ` : '') +
        esc(o.time) +
        (o.ampm ? ` ${o.ampm}` : '') +
        `</span><span class="zr-abbr">${esc(zoneShort(o))}</span></button>`;
    }
    html += '</div>';
  }

  const all = copyRows(c.ns, d);
  const fine = FINE.has(c.id) || FINE.has(c.precision);
  const main = (id: string) => MAIN.has(id) || (fine && FINE.has(id));
  const values = new Map(all.map((r) => [r.id, r.value]));
  const hidden = all.filter((r) => !main(r.id)).length;
  const more = settings.moreFormats;
  html += '<div class="copies">';
  for (const r of all) {
    if (!more && !main(r.id)) continue;
    const copied = v.copied === r.id;
    // Read out as "Copy Unix seconds 1730793600"; the marker only shows it to the eye, and a
    // finished copy is announced by the card.
    html +=
      `<button type="button" class="cr" data-act="copy" data-id="${esc(r.id)}" title="${esc(r.label)}"${copied ? ' data-copied' : ''}>` +
      `<span class="sr">Copy </span><span class="cr-label">${esc(r.label)}</span><span class="cr-value">${esc(r.value)}</span>` +
      `<span class="cr-mark" aria-hidden="true">${copied ? `${ICONS.check}Copied` : 'Copy'}</span></button>`;
  }
  if (hidden !== 0) {
    html +=
      `<button type="button" class="more" data-act="more" aria-expanded="${more}">` +
      `<span>${more ? 'Fewer formats' : `${hidden} more formats`}</span>${ICONS.chevron}</button>`;
  }
  html += '</div>';

  const notes = [...c.notes];
  const n = result.more ?? 0;
  if (n !== 0) {
    notes.push(`${n} more time${n > 1 ? 's' : ''} in the selection — select just one to see it`);
  }
  if (notes.length > 0) {
    html +=
      '<div class="notes">' +
      notes.map((t) => `<div class="note">${ICONS.warn}<span>${esc(t)}</span></div>`).join('') +
      '</div>';
  }

  html += '</div>';
  const city = cityName(dz);
  const short = zoneShort(d);
  const headline = [
    d.dateFull,
    d.time + d.frac + (ampm ? ` ${ampm}` : ''),
    city === short ? city : `${city} ${short}`,
    relative(c.ns),
  ].join(', ');
  return { html, values, headline };
}
