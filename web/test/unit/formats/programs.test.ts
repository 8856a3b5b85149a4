// What developers' own tools print, read right: one instant as git, coreutils' date, find, ls,
// PostgreSQL, Node's Intl, Go, Java and PHP printed it (scripts/gen-program-dates.sh).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parse } from '../../../src/engine/parse.ts';
import { wallTime, wallToEpochMs } from '../../../src/engine/zone.ts';
import type { Candidate } from '../../../src/engine/types.ts';
import { NOW, iso, primaryOf, read } from './helpers.ts';

/** The instant every row prints: 2024-03-08T22:22:10.250Z. */
const AT = 1_709_936_530_250;

interface Row {
  source: string;
  zone: string;
  order: string;
  text: string;
}

const ROWS: Row[] = readFileSync(
  new URL('../../fixtures/program-dates.tsv', import.meta.url),
  'utf8',
)
  .trim()
  .split('\n')
  .map((line) => {
    const [source = '', zone = '', order = '', text = ''] = line.split('\t');
    return { source, zone, order, text };
  });

/** The languages are read elsewhere; these rows are the English and numeric layouts. */
const ENGLISH =
  /^(git|date (C|en|-|basic)|date %c (C|en)|find|ls|postgres (?!julian)|Intl en|JavaScript|Go|Java|PHP)/;
/** Rows whose text names no zone: read on the reading zone's clock, as they should be. */
const ZONELESS =
  /^(Go (ANSIC|StampMilli)|Intl en-.. (short|medium)|Java (LocalDateTime|MEDIUM)|date %c (C|en_AU|en_IE|en_IN)|find %T\+|git local)/;

/** The instant cut to what the reading says it knows, in the zone the text was printed in. */
function expected(c: Candidate, zone: string): bigint {
  if (c.precision === 'day') {
    const w = wallTime(AT, zone);
    return BigInt(wallToEpochMs({ ...w, hour: 0, minute: 0, second: 0 }, zone).ms) * 1_000_000n;
  }
  const unit = c.precision === 'min' ? 60_000 : c.precision === 's' ? 1000 : 1;
  return BigInt(Math.floor(AT / unit) * unit) * 1_000_000n;
}

/** The primary reading of a row, read on its own clock or on the one given. */
function readRow(r: Row, zone = r.zone): Candidate | undefined {
  return primaryOf(parse(r.text, { zone, dateOrder: r.order, now: NOW }));
}

/** True when the reading is sure and gives the instant the row printed. */
function right(c: Candidate | undefined, r: Row): boolean {
  return c !== undefined && c.confident && c.ns === expected(c, r.zone);
}

test('every English and numeric layout of the tools reads the instant, confidently', () => {
  const rows = ROWS.filter((r) => ENGLISH.test(r.source));
  assert.ok(rows.length > 300, 'fixture rows');
  const wrong: string[] = [];
  for (const r of rows) {
    const c = readRow(r);
    if (!right(c, r)) wrong.push(`${r.source} ${r.zone}: ${r.text} -> ${iso(c)} ${c?.confident}`);
  }
  assert.deepEqual(wrong, []);
});

test('read on another clock, a text that names its zone keeps it; only zoneless ones move', () => {
  const wrong: string[] = [];
  for (const r of ROWS.filter((x) => ENGLISH.test(x.source))) {
    const c = readRow(r, 'Pacific/Chatham');
    const named = c?.zone !== undefined && c.zone.kind !== 'assumed';
    if (ZONELESS.test(r.source) ? named : !c || c.ns !== expected(c, r.zone)) {
      wrong.push(`${r.source} ${r.zone}: ${r.text} -> ${iso(c)} ${JSON.stringify(c?.zone)}`);
    }
  }
  assert.deepEqual(wrong, []);
});

/** Counts whose Unix reading is as plausible as their own: theirs is offered beside it. */
const EXTRA_ONLY = /^(Apple Cocoa seconds|Discord snowflake|Twitter snowflake)$/;

test('no row of any tool or language is read confidently wrong', () => {
  const wrong: string[] = [];
  for (const r of ROWS.filter((x) => !EXTRA_ONLY.test(x.source))) {
    const c = readRow(r);
    if (c?.confident && !right(c, r)) wrong.push(`${r.source}: ${r.text}`);
  }
  assert.deepEqual(wrong, []);
});

test('a zone or offset after the year is read with the date', () => {
  for (const [text, at, label] of [
    ['Thu Mar 7 14:22:10 2024 -0800', '2024-03-07T22:22:10.000Z', '-0800'],
    ['Mon Apr 15 09:03:00 2019 PDT', '2019-04-15T16:03:00.000Z', 'PDT'],
    ['Date:   Thu Mar 7 14:22:10 2024 -0800', '2024-03-07T22:22:10.000Z', '-0800'],
    // the same zone on both sides of the year agrees with itself
    ['Thu Mar 7 14:22:10 PST 2024 -0800', '2024-03-07T22:22:10.000Z', '-0800'],
  ] as const) {
    const c = primaryOf(read(text, 'Asia/Tokyo'));
    assert.equal(iso(c), at, text);
    assert.equal(c?.confident, true, text);
    assert.deepEqual(c?.zone && 'label' in c.zone ? c.zone.label : undefined, label, text);
  }
});

test('the day before the month in date and PostgreSQL layouts; a year is never a clock hour', () => {
  for (const [text, at] of [
    ['Fri  8 Mar 14:22:10 GMT 2024', '2024-03-08T14:22:10.000Z'],
    ['Fri 08 Mar 14:22:10.250000 2024 UTC', '2024-03-08T14:22:10.250Z'],
    ['Mon 15 Apr 09:03:00 2019', '2019-04-15T01:03:00.000Z'],
  ] as const) {
    const c = primaryOf(read(text));
    assert.equal(iso(c), at, text);
    assert.equal(c?.label, 'Unix date', text);
  }
  // "8 Mar 14" is no date of 2014, whole or inside a line
  assert.equal(read('8 Mar 14:22:10'), undefined);
  assert.equal(read('job ran 8 Mar 14:22:10 GMT ok')?.found, undefined);
  assert.equal(iso(primaryOf(read('8 Mar 14, 09:30'))), '2014-03-08T01:30:00.000Z');
});

test('zone text that was not understood never gives a confident reading', () => {
  for (const text of [
    '2023-06-01T10:00:00 Zulu',
    '2023-06-01T10:00 QRS',
    '2023-06-01T10:00:00[Moon/Base]',
    'Friday, March 8, 2024 at 2:22:10 PM Moon Standard Time',
  ]) {
    const c = primaryOf(read(text));
    assert.equal(c?.confident ?? false, false, text);
  }
  for (const [text, at] of [
    ['北京时间2024年3月8日 09:30', '2024-03-08T01:30:00.000Z'],
    ['Friday, March 8, 2024 at 2:22:10 PM Eastern Standard Time', '2024-03-08T19:22:10.000Z'],
    ['Saturday, 9 March 2024 at 03:52:10 India Standard Time', '2024-03-08T22:22:10.000Z'],
    ['Friday, 8 March 2024 at 14:22:10 Central European Summer Time', '2024-03-08T12:22:10.000Z'],
    ['8 March 2024 at 14:22:10 GMT-5', '2024-03-08T19:22:10.000Z'],
    ['8 March 2024 at 14:22:10 UTC\u22124', '2024-03-08T18:22:10.000Z'],
  ] as const) {
    const c = primaryOf(read(text, 'Pacific/Chatham'));
    assert.equal(iso(c), at, text);
    assert.equal(c?.confident, true, text);
  }
});

test('numeric dates with a two-digit year and a time follow the date order', () => {
  for (const [text, order, at, label] of [
    ['3/8/24, 2:22 PM', 'MDY', '2024-03-08T14:22:00.000Z', 'MM/DD/YY'],
    ['3/8/24, 2:22 PM', 'DMY', '2024-08-03T14:22:00.000Z', 'DD/MM/YY'],
    ['8/3/24, 14:22', 'DMY', '2024-03-08T14:22:00.000Z', 'DD/MM/YY'],
    ['13/3/24, 14:22', 'MDY', '2024-03-13T14:22:00.000Z', 'DD/MM/YY'],
    ['08.03.24, 14:22', 'MDY', '2024-03-08T14:22:00.000Z', 'DD/MM/YY'],
  ] as const) {
    const r = read(text, 'UTC', { dateOrder: order });
    const c = primaryOf(r);
    assert.equal(iso(c), at, `${text} ${order}`);
    assert.equal(c?.label, label, text);
    assert.ok(c?.notes.includes('Two-digit year read as 2024'), text);
  }
  // without a time, or a version number before a time, it is no date
  for (const text of ['3/8/24', '1.10.30 16:49:06']) {
    assert.equal(primaryOf(read(text, 'UTC'))?.label?.endsWith('/YY'), undefined, text);
  }
  // yy/MM/dd HH:mm:ss keeps its year-first reading
  assert.equal(iso(primaryOf(read('17/06/09 20:10:40', 'UTC'))), '2017-06-09T20:10:40.000Z');
});

test("find's date and time joined by a plus, and a basic date with an offset", () => {
  const c = primaryOf(read('2024-03-08+14:22:10.2500000000', 'UTC'));
  assert.equal(iso(c), '2024-03-08T14:22:10.250Z');
  assert.equal(c?.precision, 'ns');
  // a plus before hours and minutes alone is still an offset
  assert.equal(iso(primaryOf(read('2024-03-08+14:00', 'UTC'))), '2024-03-07T10:00:00.000Z');
  const d = primaryOf(read('20240308-0800', 'UTC'));
  assert.equal(iso(d), '2024-03-08T08:00:00.000Z');
  assert.deepEqual([d?.label, d?.precision], ['ISO 8601 basic', 'day']);
});

/** French, German, Spanish, Portuguese, Italian, Dutch, Polish, Russian, Japanese, Korean, Chinese. */
const LANGUAGES =
  /^(date (%c )?(fr|de|es|pt|it|nl|pl|ru|ja|ko|zh)_|Intl (fr|de|es|pt-BR|it|nl|pl|ru|ja|ko|zh-CN) )/;
const LANGUAGE_ZONELESS = /^(date %c (fr|es|pt|it|pl|ru|ja|ko|zh)_|Intl \S+ (short|medium))/;

test('dates in eleven languages as date, %c and Intl print them read the instant', () => {
  const rows = ROWS.filter((r) => LANGUAGES.test(r.source));
  assert.ok(rows.length > 250, 'fixture rows');
  const wrong: string[] = [];
  for (const r of rows) {
    const c = readRow(r);
    if (!right(c, r)) wrong.push(`${r.source} ${r.zone}: ${r.text} -> ${iso(c)}`);
  }
  assert.deepEqual(wrong, []);
  // read on another clock, the ones that name their zone keep it
  for (const r of rows.filter((x) => !LANGUAGE_ZONELESS.test(x.source))) {
    const c = readRow(r, 'Pacific/Chatham');
    if (c?.confident) assert.equal(c.ns, expected(c, r.zone), `${r.source}: ${r.text}`);
  }
});

test('month, weekday and day-period names of other languages, with their joining words', () => {
  for (const [text, at] of [
    ['ven. 08 mars 2024 14:22:10', '2024-03-08T14:22:10.000Z'],
    ['Fr 8. Mär 14:22:10 UTC 2024', '2024-03-08T14:22:10.000Z'],
    ['Пт 08 мар 2024 14:22:10 CET', '2024-03-08T13:22:10.000Z'],
    ['2024年  3月  8日 金曜日 14:22:10 JST', '2024-03-08T05:22:10.000Z'],
    ['2024. 3. 8. 오후 2:22:10', '2024-03-08T14:22:10.000Z'],
    ['8 mars 2024 à 14:22:10 UTC\u22125', '2024-03-08T19:22:10.000Z'],
    ['8 de marzo de 2024 a las 14:22:10 GMT-8', '2024-03-08T22:22:10.000Z'],
    ['8 марта 2024 г. в 14:22:10', '2024-03-08T14:22:10.000Z'],
    ['piątek, 8 marca 2024 14:22:10', '2024-03-08T14:22:10.000Z'],
    ['2024년 03월 08일 (금) 오후 02시 22분 10초', '2024-03-08T14:22:10.000Z'],
  ] as const) {
    const c = primaryOf(read(text, 'UTC'));
    assert.equal(iso(c), at, text);
  }
  // English text keeps its words: "de" or "a" joins nothing here
  assert.equal(read('a 2024 de 10:00', 'UTC'), undefined);
  // Korean's short date with a two-digit year only before a time
  assert.equal(read('24. 3. 9.', 'UTC'), undefined);
});

test('the other epochs and identifiers: each a reading of its own, primary where its shape is', () => {
  const cases: [RegExp, string, 'primary' | 'unsure' | 'extra'][] = [
    [/^Windows FILETIME$/, 'Windows FILETIME', 'primary'],
    [/^\.NET ticks$/, '.NET ticks', 'primary'],
    [/^Chrome\/WebKit time$/, 'Chrome/WebKit time', 'primary'],
    [/^Excel serial$/, 'Excel serial date', 'primary'],
    [/^date %Y-%j/, 'ISO 8601 ordinal date', 'primary'],
    [/^date %G-W%V-%u/, 'ISO 8601 week date', 'primary'],
    [/^Python repr/, 'Python datetime', 'primary'],
    [/^Julian day$/, 'Julian day', 'unsure'],
    [/^postgres julian$/, 'Julian day from midnight', 'extra'],
    [/^KSUID$/, 'KSUID', 'unsure'],
    [/^Apple Cocoa seconds$/, 'Apple Cocoa seconds', 'extra'],
    [/^Discord snowflake$/, 'Discord snowflake', 'extra'],
    [/^Twitter snowflake$/, 'Twitter snowflake', 'extra'],
  ];
  for (const [source, label, role] of cases) {
    const rows = ROWS.filter((r) => source.test(r.source));
    assert.ok(rows.length > 0, label);
    for (const r of rows) {
      const res = parse(r.text, { zone: r.zone, now: NOW });
      const c = res?.candidates.find((k) => k.label === label);
      assert.ok(res && c, `${label}: ${r.text}`);
      assert.equal(c.ns, expected(c, r.zone), `${label}: ${r.text}`);
      const primary = res.candidates[res.primary];
      if (role === 'extra') {
        assert.notEqual(primary, c, `${label} stays beside the primary: ${r.text}`);
      } else {
        assert.equal(primary, c, `${label} is the primary: ${r.text}`);
        assert.equal(c.confident, role === 'primary', `${label}: ${r.text}`);
      }
    }
  }
});

test('the other epochs never take the place of a Unix reading near now', () => {
  for (const [text, id] of [
    ['1730793600', 's'],
    ['999999999', 's'],
    ['1730793600123', 'ms'],
    ['1730793600123456', 'us'],
    ['1730793600123456789', 'ns'],
    ['1215484539958370344', 'ns'],
    ['45359', 's'],
    ['2460378', 's'],
  ] as const) {
    const r = read(text, 'UTC');
    assert.equal(r?.candidates[r.primary]?.id, id, text);
  }
  // a unit the user chose is kept even where another epoch fits better
  const chosen = parse('133544101302500000', { zone: 'UTC', numberUnit: 'ns', now: NOW });
  assert.equal(chosen?.candidates[chosen.primary]?.id, 'ns');
  // readings far from now are not offered at all
  assert.equal(
    read('1730793600123456', 'UTC')?.candidates.some((c) => c.id === 'webkit'),
    false,
  );
});
