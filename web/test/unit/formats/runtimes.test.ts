// What runtimes print beyond dates, read right: times of day of date, SQLite, JavaScript,
// Python and Java; full dates in eight languages ending in the runtime's own zone names; epoch
// counts before 1970; counts of days with many decimals; Python reprs with fold and a named
// timezone (scripts/gen-runtime-outputs.sh).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parse } from '../../../src/engine/parse.ts';
import { wallTime, wallToEpochMs } from '../../../src/engine/zone.ts';
import type { Candidate, ParseResult, Precision } from '../../../src/engine/types.ts';
import { iso, primaryOf } from './helpers.ts';

interface Row {
  source: string;
  zone: string;
  order: string;
  ns: bigint;
  sure: boolean;
  text: string;
}

const ROWS: Row[] = readFileSync(
  new URL('../../fixtures/runtime-outputs.tsv', import.meta.url),
  'utf8',
)
  .trim()
  .split('\n')
  .map((line) => {
    const [source = '', zone = '', order = '', ns = '0', sure = '', text = ''] = line.split('\t');
    return { source, zone, order, ns: BigInt(ns), sure: sure === 'sure', text };
  });

function rows(source: RegExp): Row[] {
  const out = ROWS.filter((r) => source.test(r.source));
  assert.ok(out.length > 0, `fixture rows for ${source}`);
  return out;
}

const UNIT_NS: Record<Exclude<Precision, 'day'>, bigint> = {
  min: 60_000_000_000n,
  s: 1_000_000_000n,
  ms: 1_000_000n,
  us: 1000n,
  ns: 1n,
};

/** The row's instant cut to what the reading says it knows, on the clock the row was printed on. */
function expected(c: Candidate, r: Row): bigint {
  if (c.precision === 'day') {
    const w = wallTime(Number(r.ns / 1_000_000n), r.zone);
    return BigInt(wallToEpochMs({ ...w, hour: 0, minute: 0, second: 0 }, r.zone).ms) * 1_000_000n;
  }
  const unit = UNIT_NS[c.precision];
  const q = r.ns / unit;
  return (r.ns < 0n && q * unit !== r.ns ? q - 1n : q) * unit;
}

/** The row read on its own clock (or another), on the day it was printed. */
function readRow(r: Row, zone = r.zone): ParseResult | undefined {
  return parse(r.text, { zone, dateOrder: r.order, now: Number(r.ns / 1_000_000n) });
}

function describe(r: Row, c: Candidate | undefined): string {
  return `${r.source} ${r.zone}: ${r.text} -> ${iso(c)} ${c?.label} ${c?.confident}`;
}

const TIMES =
  /^(date \+|SQLite|JavaScript to|Intl en-US time|Python (time|timetz|%)|Java (LocalTime|OffsetTime|ISO_OFFSET_TIME|time MEDIUM))/;

test('times of day of every runtime read as that time on the day, sure as the row says', () => {
  const wrong: string[] = [];
  for (const r of rows(TIMES)) {
    const c = primaryOf(readRow(r));
    const right = c?.label === 'Time of day' && c.ns === expected(c, r) && c.confident === r.sure;
    if (!right) wrong.push(describe(r, c));
  }
  assert.deepEqual(wrong, []);
});

test('a time of day that names its zone keeps it on another clock; one without moves', () => {
  const wrong: string[] = [];
  // CST is China's only where the reading zone is
  for (const r of rows(TIMES).filter((x) => !x.text.endsWith(' CST'))) {
    const c = primaryOf(readRow(r, 'Pacific/Chatham'));
    if (!c) {
      wrong.push(describe(r, c));
    } else if (c.zone?.kind === 'assumed') {
      assert.equal(c.zone.id, 'Pacific/Chatham', r.text);
    } else if (c.ns !== expected(c, r)) {
      wrong.push(describe(r, c));
    }
  }
  assert.deepEqual(wrong, []);
});

test('times of day: what is no time, what is unsure, and what contradicts itself', () => {
  const now = Date.UTC(2024, 2, 8, 22, 22, 10);
  const read = (text: string) => primaryOf(parse(text, { zone: 'UTC', now }));
  // Go's Kitchen and a 12-hour clock at midnight and noon (Go is not on the machines that
  // make the fixture; these are its layout)
  assert.equal(iso(read('10:22PM')), '2024-03-08T22:22:00.000Z');
  assert.equal(iso(read('12:05 am')), '2024-03-08T00:05:00.000Z');
  assert.equal(iso(read('12:05 pm')), '2024-03-08T12:05:00.000Z');
  for (const text of ['16:17', '0:03:27', '16:17:40+09:00[Europe/Paris]', '16:17:40 PST EST']) {
    const c = read(text);
    assert.equal(c?.label, 'Time of day', text);
    assert.equal(c?.confident, false, text);
  }
  // a span of hours, hours past the clock, and words after the time are no time of day
  for (const text of ['10:30-11', '24:00:00', '16:61', '13:00 pm', '16:17:40 tomorrow']) {
    assert.notEqual(read(text)?.label, 'Time of day', text);
  }
  assert.deepEqual(read('16:17:40.123456789Z')?.notes, [
    'No date in the text — read on 2024-03-08',
  ]);
  assert.equal(read('16:17:40.123456789Z')?.precision, 'ns');
});

const LANGUAGES = /^(Intl|Java FULL) (fr|de|es|pt-BR|ru|ja|ko|zh-CN) /;

test('full dates in eight languages with their zone names read the instant, surely', () => {
  const wrong: string[] = [];
  for (const r of rows(LANGUAGES)) {
    const c = primaryOf(readRow(r));
    if (!(c?.confident && c.ns === expected(c, r))) wrong.push(describe(r, c));
  }
  assert.deepEqual(wrong, []);
  // the zone named is kept on another clock
  for (const r of rows(LANGUAGES)) {
    const c = primaryOf(readRow(r, 'Pacific/Chatham'));
    if (c?.confident) assert.equal(c.ns, expected(c, r), describe(r, c));
  }
});

test('epoch counts before 1970 read in the unit that keeps them after 1900, unsure', () => {
  const wrong: string[] = [];
  for (const r of rows(/^Python epoch /)) {
    const c = primaryOf(readRow(r));
    if (!c || c.ns !== r.ns || c.confident) wrong.push(describe(r, c));
  }
  assert.deepEqual(wrong, []);
  // a signed number's unit, beside its digits
  for (const [text, unit] of [
    ['-1', 's'],
    ['-2208988800', 's'],
    ['-14182940000', 'ms'],
    ['-1730793600123456', 'us'],
    ['+1730793600123', 'ms'],
  ] as const) {
    assert.equal(primaryOf(readRow({ ...ROWS[0]!, zone: 'UTC', text }))?.id, unit, text);
  }
});

test('counts of days keep the precision of their decimals', () => {
  // ten decimals of a day are 8.64 µs: the reading is the nearest 10 µs to what they say,
  // within 10 µs of the instant, and the instant itself when that lies on a whole millisecond
  for (const [source, label] of [
    [/^Excel serial$/, 'Excel serial date'],
    [/^Julian day$/, 'Julian day'],
  ] as const) {
    for (const r of rows(source)) {
      const c = readRow(r)?.candidates.find((k) => k.label === label);
      assert.equal(c?.precision, 'us', describe(r, c));
      const off = c!.ns - r.ns;
      assert.ok(off >= -10_000n && off <= 10_000n, `${describe(r, c)} ${off}`);
      if (r.ns % 1_000_000n === 0n) assert.equal(c!.ns, r.ns, describe(r, c));
    }
  }
});

test("Python's repr with fold and a named timezone", () => {
  const wrong: string[] = [];
  for (const r of rows(/^Python repr /)) {
    const c = primaryOf(readRow(r));
    if (!(c?.label === 'Python datetime' && c.confident && c.ns === r.ns))
      wrong.push(describe(r, c));
  }
  assert.deepEqual(wrong, []);
});
