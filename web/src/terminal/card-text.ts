// The card as lines of text: what `marlowen parse` prints for one text.
import {
  cityName,
  copyRows,
  inZone,
  localZone,
  relative,
  type ParseResult,
  type ZoneDisplay,
} from '../engine/index.ts';
import { kindLine } from '../ui/card-view.ts';
import type { Resolved } from './options.ts';

function zoneShort(d: ZoneDisplay): string {
  return d.abbr !== undefined && d.abbr !== 'UTC' ? d.abbr : d.gmt;
}

function padEnd(text: string, width: number): string {
  return text.length >= width ? text + ' ' : text + ' '.repeat(width - text.length);
}

function table(rows: string[][], indent = '  '): string[] {
  const widths: number[] = [];
  for (const row of rows) {
    row.forEach((cell, i) => (widths[i] = Math.max(widths[i] ?? 0, cell.length)));
  }
  return rows.map(
    (row) =>
      indent +
      row
        .map((cell, i) => (i === row.length - 1 ? cell : padEnd(cell, (widths[i] ?? 0) + 1)))
        .join('')
        .trimEnd(),
  );
}

/** Every line of the card for the result's primary reading, shown in the chosen zone. */
export function cardText(result: ParseResult, r: Resolved, now: number): string[] {
  const c = result.candidates[result.primary]!;
  const hour12 = r.settings.hour12;
  const d = inZone(c.ns, r.show, hour12);
  const here = localZone();
  const lines: string[] = [];
  lines.push(result.found ?? result.text);
  lines.push(kindLine(result, c));
  if (c.zone?.kind === 'assumed') {
    lines.push(`No time zone in the text — read as ${cityName(c.zone.id)}`);
  }
  lines.push('');
  const ampm = hour12 && d.ampm ? ' ' + d.ampm : '';
  lines.push(d.dateFull);
  lines.push(
    `${d.time}${d.frac}${ampm}  ${cityName(r.show)} ${zoneShort(d)}  ${relative(c.ns, now)}`,
  );

  const zones: string[] = [];
  for (const z of [...r.settings.extraZones, r.home, here]) {
    if (!zones.includes(z) && z !== r.show) zones.push(z);
  }
  if (zones.length > 0) {
    lines.push('');
    lines.push('Other zones');
    const rows = zones.map((z) => {
      const o = inZone(c.ns, z, hour12);
      const tag = z === here && z !== 'UTC' ? ' (this computer)' : z === r.home ? ' (default)' : '';
      const day = o.dayKey !== d.dayKey ? (o.dateLong.split(', ')[1] ?? '') + ' ' : '';
      return [cityName(z) + tag, day + o.time + (o.ampm ? ' ' + o.ampm : ''), zoneShort(o)];
    });
    lines.push(...table(rows));
  }

  lines.push('');
  lines.push('Formats');
  lines.push(...table(copyRows(c.ns, d).map((row) => [row.label, row.value])));

  if (result.candidates.length > 1) {
    lines.push('');
    lines.push('Readings');
    const rows = result.candidates.map((k, i) => {
      const o = inZone(k.ns, r.show, hour12);
      return [
        i === result.primary ? '*' : ' ',
        k.short,
        k.label + (k.detail ? ` (${k.detail})` : ''),
        `${o.sql}${o.ampm ? ' ' + o.ampm : ''} ${zoneShort(o)}`,
      ];
    });
    lines.push(...table(rows, ''));
  }

  const notes = [...c.notes];
  const more = result.more ?? 0;
  if (more > 0) {
    notes.push(`${more} more time${more > 1 ? 's' : ''} in the text — give just one to see it`);
  }
  if (notes.length > 0) {
    lines.push('');
    for (const note of notes) lines.push(`! ${note}`);
  }
  return lines;
}
