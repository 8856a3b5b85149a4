import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  EXTRACT,
  FORMATS,
  MAX_NS,
  PAIRS,
  extract,
  readNumber,
  inRange,
  isConfident,
  normalize,
  parse,
  parseWhole,
  plausible,
  resolveOptions,
} from '../../src/engine/index.ts';
import type { ParseOptions } from '../../src/engine/index.ts';

// A fixed zone and clock so that nothing depends on the machine running the tests.
const OPTS: ParseOptions = { zone: 'UTC', now: Date.UTC(2024, 10, 5, 8) };
const iso = (ns: bigint) => new Date(Number(ns / 1_000_000n)).toISOString();

test('normalize cleans blanks, full-width characters, punctuation, pairs and keys', () => {
  const cases: [unknown, string][] = [
    [undefined, ''],
    [null, ''],
    [1730793600, ''],
    ['', ''],
    ['  \t\n ', ''],
    ['"created_at": 1730793600,', '1730793600'],
    ['{"ts": 1730793600}', '1730793600'],
    ['(1730793600).', '1730793600'],
    ['expires = 2024-11-05 16:00:00', '2024-11-05 16:00:00'],
    ["'ts'=1730793600", '1730793600'],
    ['\u00ab 1730793600 \u00bb', '1730793600'],
    ['\u300c1730793600\u300d', '1730793600'],
    ['\u201c1730793600\u201d;', '1730793600'],
    ['<[1730793600]>', '1730793600'],
    ['a\u00a0b\u2000c\u200bd\u202fe\u205ff\u3000g', 'a b c d e f g'],
    ['\uff11\uff17\uff13\uff10\uff17\uff19\uff13\uff16\uff10\uff10', '1730793600'],
    ['12\uff1a30\uff0c', '12:30'],
    ['\ufeff  spaced   out \u2029 text  ', 'spaced out text'],
    // The key UTC (and GMT and T) is part of the timestamp; a blank before the colon makes it a key.
    ['UTC: 2024-11-05 08:00', 'UTC: 2024-11-05 08:00'],
    ['UTC : 2024-11-05 08:00', '2024-11-05 08:00'],
    ['t=08:00', 't=08:00'],
    // Pairs only come off when they match each other.
    ['(1730793600]', '(1730793600]'],
    ['"', '"'],
    ['()', ''],
    // Four passes at most.
    ['a: b: c: d: e: f', 'e: f'],
    [',,,,;;;...', ''],
  ];
  for (const [raw, want] of cases) assert.equal(normalize(raw), want, JSON.stringify(raw));
  assert.equal(Object.keys(PAIRS).length, 11);
});

test('a bare 10-digit number reads in every unit, seconds primary and confident', () => {
  const r = parse('1730793600', OPTS);
  assert.ok(r);
  assert.deepEqual(
    r.candidates.map((c) => [c.id, c.short, c.label]),
    [
      ['s', 's', 'Unix seconds'],
      ['ms', 'ms', 'Unix milliseconds'],
      ['us', '\u00b5s', 'Unix microseconds'],
      ['ns', 'ns', 'Unix nanoseconds'],
    ],
  );
  assert.equal(r.primary, 0);
  const s = r.candidates[0]!;
  assert.equal(s.ns, 1_730_793_600_000_000_000n);
  assert.equal(s.confident, true);
  assert.equal(s.detail, '10 digits');
  assert.equal(s.precision, 's');
  assert.equal(s.zone, undefined);
  assert.deepEqual(s.notes, []);
  const ms = r.candidates[1]!;
  assert.equal(iso(ms.ns), '1970-01-21T00:46:33.600Z');
  assert.equal(ms.confident, false);
  assert.equal(ms.detail, undefined);
  assert.equal(isConfident(r), true);
  assert.equal(r.found, undefined);
  assert.equal(r.more, undefined);
  assert.equal(r.text, '1730793600');
});

test('the unit follows the count of significant digits', () => {
  const cases: [string, string, bigint, string, number][] = [
    ['1730793600123', 'ms', 1_730_793_600_123_000_000n, '13 digits', 1],
    // Seconds are out of range here, so the microsecond reading is the second of three.
    ['1730793600123456', 'us', 1_730_793_600_123_456_000n, '16 digits', 1],
    ['1730793600123456789', 'ns', 1_730_793_600_123_456_789n, '19 digits', 1],
    ['00001730793600', 's', 1_730_793_600_000_000_000n, '10 digits', 0],
    ['99999999999', 's', 99_999_999_999_000_000_000n, '11 digits', 0],
    ['100000000000', 'ms', 100_000_000_000_000_000n, '12 digits', 1],
  ];
  for (const [text, id, ns, detail, primary] of cases) {
    const r = parse(text, OPTS);
    assert.ok(r, text);
    assert.equal(r.primary, primary, text);
    const c = r.candidates[r.primary]!;
    assert.equal(c.id, id, text);
    assert.equal(c.ns, ns, text);
    assert.equal(c.detail, detail, text);
  }
});

test('fractions, signs and digit groups', () => {
  const frac = parse('1730793600.123', OPTS)!;
  assert.equal(frac.primary, 0);
  assert.equal(frac.candidates[0]!.ns, 1_730_793_600_123_000_000n);
  assert.equal(frac.candidates[0]!.precision, 'ms');
  assert.equal(frac.candidates[1]!.precision, 'ms');
  assert.equal(parse('1730793600.1234', OPTS)!.candidates[0]!.precision, 'us');
  const long = parse('1730793600.1234567891234567891234', OPTS)!;
  assert.equal(long.candidates[0]!.precision, 'ns');
  assert.equal(long.candidates[0]!.ns, 1_730_793_600_123_456_789n);
  // The fraction of a millisecond reading is cut at the nanosecond, never rounded.
  assert.equal(parse('1730793600123.9999999', OPTS)!.candidates[1]!.ns, 1_730_793_600_123_999_999n);

  for (const grouped of ['1,730,793,600', '1_730_793_600', '1 730 793 600', '1,730_793 600']) {
    const r = parse(grouped, OPTS)!;
    assert.equal(r.candidates[0]!.ns, 1_730_793_600_000_000_000n, grouped);
    assert.equal(r.candidates[0]!.confident, true, grouped);
  }
  for (const bad of ['1,7300,793', '17,30,793', '1,730.793,600', '1730,793,600']) {
    assert.equal(readNumber(bad, resolveOptions(OPTS)), undefined, bad);
  }

  const neg = parse('-1', OPTS)!;
  assert.equal(neg.candidates[0]!.ns, -1_000_000_000n);
  assert.equal(neg.candidates[0]!.detail, '1 digits');
  assert.equal(isConfident(neg), false);
  const plus = parse('+1730793600', OPTS)!;
  assert.equal(plus.candidates[0]!.ns, 1_730_793_600_000_000_000n);
  assert.equal(
    plus.candidates.some((c) => c.confident),
    false,
  );
  const neg2 = parse('-1730793600.5', OPTS)!;
  assert.equal(neg2.candidates[0]!.ns, -1_730_793_600_500_000_000n);

  const small = parse('2024', OPTS)!;
  assert.equal(iso(small.candidates[0]!.ns), '1970-01-01T00:33:44.000Z');
  assert.equal(isConfident(small), false);
  assert.equal(parse('0', OPTS)!.candidates[0]!.detail, '1 digits');
});

test('readings outside the instant range are dropped one by one', () => {
  const d21 = parse('123456789012345678901', OPTS)!;
  assert.deepEqual(
    d21.candidates.map((c) => c.id),
    ['ns'],
  );
  assert.equal(d21.primary, 0);
  assert.equal(d21.candidates[0]!.detail, '21 digits');
  assert.deepEqual(
    parse('8639999999999999999999', OPTS)!.candidates.map((c) => c.id),
    ['ns'],
  );
  assert.equal(readNumber('8640000000000000000000', resolveOptions(OPTS)), undefined);
  assert.equal(parse('9999999999999999999999', OPTS), undefined);
  assert.equal(parse('12345678901234567890123', OPTS), undefined);
  // Leading zeros do not count towards the limit.
  assert.ok(parse('0'.repeat(100) + '1730793600', OPTS));
  // Seconds reach the edge: 8,639,999,999,999 s is the last second in range.
  const edge = parse('8639999999999', OPTS)!;
  assert.deepEqual(
    edge.candidates.map((c) => c.id),
    ['s', 'ms', 'us', 'ns'],
  );
  assert.deepEqual(
    parse('8640000000000', OPTS)!.candidates.map((c) => c.id),
    ['ms', 'us', 'ns'],
  );
  assert.equal(parse('-8640000000000', OPTS)!.candidates[0]!.id, 'ms');
});

test('numberUnit chooses the primary reading', () => {
  const ms = parse('1730793600', { ...OPTS, numberUnit: 'ms' })!;
  assert.equal(ms.primary, 1);
  assert.equal(ms.candidates[1]!.detail, undefined);
  assert.equal(isConfident(ms), false);
  // Naming the unit the digits imply anyway still earns the digit count.
  const s = parse('1730793600', { ...OPTS, numberUnit: 's' })!;
  assert.equal(s.primary, 0);
  assert.equal(s.candidates[0]!.detail, '10 digits');
  // A unit that was dropped as out of range, or a value naming no unit, falls back to the first.
  const ns = parse('123456789012345678901', { ...OPTS, numberUnit: 's' })!;
  assert.equal(ns.primary, 0);
  assert.equal(ns.candidates[0]!.detail, undefined);
  const odd = parse('1730793600123', { ...OPTS, numberUnit: 'hours' })!;
  assert.equal(odd.primary, 0);
  assert.equal(odd.candidates[0]!.detail, undefined);
  assert.equal(parse('1730793600123', { ...OPTS, numberUnit: 'auto' })!.primary, 1);
  // null (JSON for a member left out) infers the unit like an absent one.
  const nul = parse('1730793600123', { ...OPTS, numberUnit: null as unknown as string })!;
  assert.equal(nul.primary, 1);
  assert.equal(nul.candidates[1]!.detail, '13 digits');
});

test('plausible and inRange bounds', () => {
  const ms = (n: number) => BigInt(n) * 1_000_000n;
  assert.equal(plausible(ms(631_152_000_000)), true);
  assert.equal(plausible(ms(631_152_000_000) - 1n), false);
  assert.equal(plausible(ms(4_102_444_800_000) - 1n), true);
  assert.equal(plausible(ms(4_102_444_800_000)), false);
  assert.equal(inRange(MAX_NS - 1n), true);
  assert.equal(inRange(MAX_NS), false);
  assert.equal(inRange(-MAX_NS + 1n), true);
  assert.equal(inRange(-MAX_NS), false);
  // Just under 1990 is not plausible, so a 9-digit epoch in 1989 is not confident.
  assert.equal(isConfident(parse('631151999', OPTS)), false);
  assert.equal(isConfident(parse('631152000', OPTS)), true);
  assert.equal(isConfident(parse('4102444799', OPTS)), true);
  assert.equal(isConfident(parse('4102444800', OPTS)), false);
});

test('keyed and quoted values parse like bare numbers', () => {
  for (const text of ['"created_at": 1730793600,', '{"ts": 1730793600}', '(1730793600).']) {
    const r = parse(text, OPTS)!;
    assert.equal(r.text, '1730793600', text);
    assert.equal(isConfident(r), true, text);
  }
});

test('extract finds epochs inside longer text', () => {
  const r = parse('from 1730793600 to 1730797200', OPTS)!;
  assert.equal(r.found, '1730793600');
  assert.equal(r.more, 1);
  assert.equal(r.candidates[r.primary]!.ns, 1_730_793_600_000_000_000n);
  assert.equal(isConfident(r), true);

  const ms = parse('request took place at 1730793600123 (server)', OPTS)!;
  assert.equal(ms.found, '1730793600123');
  assert.equal(ms.candidates[ms.primary]!.id, 'ms');
  assert.equal(ms.more, 0);

  const withFrac = parse('at 1730793600.5 ok', OPTS)!;
  assert.equal(withFrac.found, '1730793600.5');

  // Neither 11 nor 20 digits, nor numbers glued to words or dots, are looked for.
  for (const text of [
    'id 17307936001 here',
    'id 17307936001234567890 here',
    'v1730793600 x',
    'ab.1730793600 x',
    '1730793600.x y',
    'x 1730793600_1',
  ]) {
    assert.equal(parse(text, OPTS), undefined, text);
  }
  // Implausible 10-digit numbers are not hits; the next confident one is.
  const skip = parse('ids 9999999999 and 1730793600 and 0000000001', OPTS)!;
  assert.equal(skip.found, '1730793600');
  assert.equal(skip.more, 0);
});

test('long texts: found but not confident past 80 units, whole readers only up to 160', () => {
  const pad80 = 'x'.repeat(80);
  const long = parse(`${pad80} 1730793600`, OPTS)!;
  assert.equal(long.found, '1730793600');
  assert.equal(
    long.candidates.every((c) => !c.confident),
    true,
  );
  assert.equal(isConfident(long), false);

  const exactly80 = 'y'.repeat(69) + ' 1730793600';
  assert.equal(exactly80.length, 80);
  assert.equal(isConfident(parse(exactly80, OPTS)), true);

  const at2000 = 'z'.repeat(1989) + ' 1730793600';
  assert.equal(at2000.length, 2000);
  assert.equal(parse(at2000, OPTS)!.found, '1730793600');
  assert.equal(parse('z' + at2000, OPTS), undefined);
  // Length is judged after clean-up: blanks that collapse do not count.
  assert.ok(parse('   '.repeat(1000) + '1730793600', OPTS));

  // Over 160 units a lone number is never read whole, only found.
  const lone = parse('1730793600' + ' '.repeat(1) + 'q'.repeat(200), OPTS)!;
  assert.equal(lone.found, '1730793600');
});

test('parse gives nothing for empty, blank and bracket-only texts', () => {
  for (const text of ['', '   ', '()', '[ ]', '{}', '""', 'hello', undefined, null, 12, {}, []]) {
    const r = parse(text, OPTS);
    assert.equal(r, undefined, JSON.stringify(text));
    assert.equal(isConfident(r), false);
  }
  assert.equal(isConfident({ candidates: [], primary: 0 }), false);
  assert.equal(isConfident({ candidates: [{ confident: true }], primary: 1 }), false);
  assert.equal(isConfident('yes'), false);
});

test('options: zone canonicalised or the computer zone, defaults filled in', () => {
  const now = Date.UTC(2030, 0, 1);
  const r = resolveOptions({ zone: ' europe/paris ', dateOrder: 'DMY', numberUnit: 'us', now });
  assert.deepEqual(r, { zone: 'Europe/Paris', dateOrder: 'DMY', numberUnit: 'us', now });
  const d = resolveOptions({ zone: 'auto', dateOrder: 'dmy', now: 1.7 });
  assert.equal(d.dateOrder, 'MDY');
  assert.equal(d.numberUnit, 'auto');
  assert.equal(d.now, 1);
  assert.equal(d.zone, resolveOptions(undefined).zone);
  if (process.env.TZ === 'Pacific/Chatham' || process.env.TZ === 'America/St_Johns') {
    assert.equal(d.zone, process.env.TZ);
  }
  const before = Date.now();
  const clock = resolveOptions({ now: Number.NaN }).now;
  assert.ok(clock >= before && clock <= Date.now());
  assert.equal(resolveOptions({ now: '5' }).now >= before, true);
  assert.equal(resolveOptions(42).numberUnit, 'auto');
  // Getters that throw are treated as absent.
  const hostile = {
    get zone(): string {
      throw new Error('no');
    },
  };
  assert.equal(resolveOptions(hostile).zone, resolveOptions(undefined).zone);
});

test('the search pattern takes dashed date-times and epochs of 10, 13, 16 or 19 digits', () => {
  const cases: [string, string[]][] = [
    ['time=2024-11-05T08:00:00.123Z level=info', ['2024-11-05T08:00:00.123Z']],
    ['at 2024-11-05 08:00 UTC, then', ['2024-11-05 08:00 UTC']],
    ['at 2024-11-05 08:00 utc.', ['2024-11-05 08:00 utc']],
    ['at 2024-11-05 08:00 UTCX', ['2024-11-05 08:00']],
    ['2024-11-05T08:00:00,123456789+0800 x', ['2024-11-05T08:00:00,123456789+0800']],
    ['2024-11-05T08:00:00.1234567891', ['2024-11-05T08:00:00.123456789']],
    [
      '2024-11-05T08:00-05:00 and 2024-11-06T09:00+05',
      ['2024-11-05T08:00-05:00', '2024-11-06T09:00+05'],
    ],
    ['2024-11-05 8:00', []],
    [
      'a 1730793600 b 1730793600123 c 1730793600123456 d 1730793600123456789 e',
      ['1730793600', '1730793600123', '1730793600123456', '1730793600123456789'],
    ],
    ['17307936001 173079360012345678901 x1730793600 1730793600y .1730793600 1730793600.', []],
    ['(1730793600.25) [1730793600]', ['1730793600.25', '1730793600']],
  ];
  for (const [text, want] of cases) {
    assert.deepEqual(
      [...text.matchAll(EXTRACT)].map((m) => m[0].trim()),
      want,
      text,
    );
  }
});

test('the driver tries recognisers in order and the first reading wins', () => {
  assert.equal(FORMATS.length, 9);
  const opts = resolveOptions(OPTS);
  const whole = parseWhole('1730793600', opts)!;
  assert.equal(whole.candidates[0]!.id, 's');
  assert.equal(parseWhole('not a time', opts), undefined);
  assert.equal(extract('nothing to see', opts), undefined);
  // Each call makes fresh records: changing one result does not leak into the next.
  whole.candidates[0]!.label = 'changed';
  assert.equal(parseWhole('1730793600', opts)!.candidates[0]!.label, 'Unix seconds');
});

test('dates inside longer text: found, counted, confident only in short texts', () => {
  const at = '2024-11-05T08:00:00.123Z';
  const short = parse(`time=${at} level=info`, OPTS)!;
  assert.equal(short.found, at);
  assert.equal(short.more, 0);
  assert.equal(iso(short.candidates[short.primary]!.ns), at);
  assert.ok(isConfident(short));

  const two = parse(`from ${at} to 2024-11-05T09:00:00Z, retried`, OPTS)!;
  assert.equal(two.found, at);
  assert.equal(two.more, 1);

  // Past 80 code units the reading is still found but no longer opens the card unasked.
  const long = parse(`${'request handled by worker pool '.repeat(3)}at ${at}`, OPTS)!;
  assert.equal(long.found, at);
  assert.equal(isConfident(long), false);

  // Past 160 only the search runs: a text that would read whole is not taken whole.
  const huge = parse(`${'x'.repeat(170)} ${at}`, OPTS)!;
  assert.equal(huge.found, at);
});

test('a Chinese date is relabelled, other readings keep their labels', () => {
  const zh = parse('2024年11月5日 16:00', { ...OPTS, zone: 'Asia/Shanghai' })!;
  assert.ok(zh.candidates.length > 0);
  for (const c of zh.candidates) assert.equal(c.label, 'Chinese date');
  assert.equal(iso(zh.candidates[zh.primary]!.ns), '2024-11-05T08:00:00.000Z');
  assert.equal(parse('2024-11-05 16:00', OPTS)!.candidates[0]!.label, 'ISO 8601');
});
