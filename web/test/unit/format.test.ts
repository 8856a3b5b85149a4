import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  copyRows,
  epochs,
  floorDiv,
  fraction,
  inZone,
  isoUtc,
  relative,
  toMs,
  utcMs,
  year4,
} from '../../src/engine/index.ts';

const NS = 1_000_000n;
const T = 1_730_793_600_000_000_000n; // 2024-11-05T08:00:00Z

test('floorDiv and toMs round towards minus infinity', () => {
  const cases: [bigint, bigint, bigint][] = [
    [7n, 2n, 3n],
    [-7n, 2n, -4n],
    [7n, -2n, -4n],
    [-7n, -2n, 3n],
    [-6n, 2n, -3n],
    [0n, 5n, 0n],
  ];
  for (const [a, b, q] of cases) assert.equal(floorDiv(a, b), q, `${a}/${b}`);
  assert.equal(toMs(-1n), -1);
  assert.equal(toMs(-1_000_000n), -1);
  assert.equal(toMs(-1_000_001n), -2);
  assert.equal(toMs(T + 999_999n), 1_730_793_600_000);
  assert.equal(toMs(8_639_999_999_999_999_999_999n), 8_639_999_999_999_999);
});

test('year4 and fraction', () => {
  const years: [number, string][] = [
    [42, '0042'],
    [0, '0000'],
    [9999, '9999'],
    [10000, '+010000'],
    [-1, '-000001'],
    [-271821, '-271821'],
  ];
  for (const [y, s] of years) assert.equal(year4(y), s);
  const fr: [bigint, string][] = [
    [T, ''],
    [T + 123n * NS, '.123'],
    [T + 100n * NS, '.100'],
    [T + 123_456_000n, '.123456'],
    [T + 123_456_789n, '.123456789'],
    [T + 1n, '.000000001'],
    [-1n, '.999999999'],
    [-1_000_000n, '.999'],
  ];
  for (const [ns, s] of fr) assert.equal(fraction(ns), s, String(ns));
});

test('isoUtc at full precision, expanded years, before 1970', () => {
  const cases: [bigint, string][] = [
    [T + 123n * NS, '2024-11-05T08:00:00.123Z'],
    [T, '2024-11-05T08:00:00Z'],
    [T + 123_456_000n, '2024-11-05T08:00:00.123456Z'],
    [T + 123_456_789n, '2024-11-05T08:00:00.123456789Z'],
    [T + 100_000_000n, '2024-11-05T08:00:00.100Z'],
    [-1n, '1969-12-31T23:59:59.999999999Z'],
    [BigInt(utcMs(10000, 1, 1)) * NS, '+010000-01-01T00:00:00Z'],
    [BigInt(utcMs(-1, 1, 1)) * NS, '-000001-01-01T00:00:00Z'],
    [BigInt(utcMs(0, 2, 29)) * NS, '0000-02-29T00:00:00Z'],
    [8_639_999_999_999_999_999_999n, '+275760-09-12T23:59:59.999999999Z'],
    [-8_639_999_999_999_999_999_999n, '-271821-04-20T00:00:00.000000001Z'],
  ];
  for (const [ns, s] of cases) assert.equal(isoUtc(ns), s);
});

test('inZone gives every display text', () => {
  assert.deepEqual(inZone(T, 'Asia/Shanghai'), {
    zone: 'Asia/Shanghai',
    offset: '+08:00',
    gmt: 'UTC+8',
    abbr: undefined,
    time: '16:00:00',
    frac: '',
    ampm: '',
    dateLong: 'Tue, Nov 5, 2024',
    dateFull: 'Tuesday, November 5, 2024',
    short: 'Nov 5, 16:00:00',
    iso: '2024-11-05T16:00:00+08:00',
    sql: '2024-11-05 16:00:00',
    rfc2822: 'Tue, 05 Nov 2024 16:00:00 +0800',
    dayKey: 20241105,
  });
  const h12 = inZone(T, 'Asia/Shanghai', true);
  assert.equal(h12.time, '4:00:00');
  assert.equal(h12.ampm, 'PM');
  assert.equal(h12.short, 'Nov 5, 4:00:00 PM');
  assert.equal(h12.iso, '2024-11-05T16:00:00+08:00');
  const midnight = inZone(BigInt(Date.UTC(2024, 10, 5)) * NS, 'UTC', true);
  assert.deepEqual([midnight.time, midnight.ampm], ['12:00:00', 'AM']);
  const noon = inZone(BigInt(Date.UTC(2024, 10, 5, 12)) * NS, 'UTC', true);
  assert.deepEqual([noon.time, noon.ampm], ['12:00:00', 'PM']);
  const am = inZone(BigInt(Date.UTC(2024, 10, 5, 9, 5, 7)) * NS, 'UTC', true);
  assert.deepEqual([am.time, am.short], ['9:05:07', 'Nov 5, 9:05:07 AM']);
});

test('inZone in UTC, at offset zero elsewhere, with fractions, before year 0', () => {
  const u = inZone(T + 5n, 'UTC');
  assert.equal(u.iso, '2024-11-05T08:00:00.000000005Z');
  assert.equal(u.offset, '+00:00');
  assert.equal(u.gmt, 'UTC');
  assert.equal(u.abbr, 'UTC');
  assert.equal(u.frac, '.000000005');
  assert.equal(u.sql, '2024-11-05 08:00:00.000000005');
  assert.equal(u.rfc2822, 'Tue, 05 Nov 2024 08:00:00 +0000');
  const london = inZone(T, 'Europe/London');
  assert.equal(london.iso, '2024-11-05T08:00:00+00:00');
  assert.equal(london.abbr, 'GMT');
  const ny = inZone(T, 'America/New_York');
  assert.equal(ny.rfc2822, 'Tue, 05 Nov 2024 03:00:00 -0500');
  assert.equal(ny.abbr, 'EST');
  assert.equal(ny.gmt, 'UTC\u22125');
  // The day boundary follows the zone, not UTC.
  const kiri = inZone(T + 16n * 3600n * 1_000_000_000n, 'Pacific/Kiritimati');
  assert.equal(kiri.dayKey, 20241106);
  const bc = inZone(BigInt(utcMs(-44, 3, 15, 12)) * NS, 'UTC');
  assert.equal(bc.dateLong.endsWith(', -44'), true);
  assert.equal(bc.iso, '-000044-03-15T12:00:00Z');
  assert.equal(bc.dayKey, -44 * 10000 + 315);
  const early = inZone(-1n, 'Asia/Shanghai');
  assert.equal(early.iso, '1970-01-01T07:59:59.999999999+08:00');
});

test('epochs floor every unit', () => {
  assert.deepEqual(epochs(-1_500_000_000n), {
    s: '-2',
    ms: '-1500',
    us: '-1500000',
    ns: '-1500000000',
  });
  assert.deepEqual(epochs(T + 123_456_789n), {
    s: '1730793600',
    ms: '1730793600123',
    us: '1730793600123456',
    ns: '1730793600123456789',
  });
  assert.deepEqual(epochs(-1n), { s: '-1', ms: '-1', us: '-1', ns: '-1' });
});

test('relative phrases', () => {
  const now = 1_730_793_600_000;
  const at = (sec: number) => BigInt(Math.round(now + sec * 1000)) * NS;
  const H = 3600;
  const D = 86_400;
  const cases: [number, string][] = [
    [0, 'now'],
    [3, 'now'],
    [-4.999, 'now'],
    [5, 'in 5 seconds'],
    [10, 'in 10 seconds'],
    [-10, '10 seconds ago'],
    [44.6, 'in 45 seconds'],
    [45, 'in 1 minute'],
    [-45, '1 minute ago'],
    [90, 'in 2 minutes'],
    [-90, '1 minute ago'],
    [17.5 * H, 'in 18 hours'],
    [18 * H, 'tomorrow'],
    [36 * H, 'in 2 days'],
    [-36 * H, 'yesterday'],
    [-3 * D, '3 days ago'],
    [26 * D, 'next month'],
    [-26 * D, 'last month'],
    [100 * D, 'in 3 months'],
    [-320 * D, 'last year'],
    [3 * 365.25 * D, 'in 3 years'],
    [-1234 * 365.25 * D, '1,234 years ago'],
  ];
  for (const [sec, text] of cases) assert.equal(relative(at(sec), now), text, String(sec));
  // The sub-millisecond part never matters and the far ends still give a phrase.
  assert.equal(relative(-8_639_999_999_999_999_999_999n, now), '273,840 years ago');
  assert.match(relative(T), /ago$/);
});

test('copyRows gives the eight rows in order', () => {
  const ns = T + 123n * NS;
  const utc = copyRows(ns, inZone(ns, 'UTC'));
  assert.deepEqual(utc, [
    { id: 's', label: 'Unix seconds', value: '1730793600' },
    { id: 'ms', label: 'Milliseconds', value: '1730793600123' },
    { id: 'us', label: 'Microseconds', value: '1730793600123000' },
    { id: 'ns', label: 'Nanoseconds', value: '1730793600123000000' },
    { id: 'iso-utc', label: 'ISO 8601 UTC', value: '2024-11-05T08:00:00.123Z' },
    { id: 'iso', label: 'ISO 8601 UTC', value: '2024-11-05T08:00:00.123Z' },
    { id: 'rfc2822', label: 'RFC 2822', value: 'Tue, 05 Nov 2024 08:00:00 +0000' },
    { id: 'sql', label: 'SQL datetime', value: '2024-11-05 08:00:00.123' },
  ]);
  const sh = copyRows(ns, inZone(ns, 'Asia/Shanghai'));
  assert.equal(sh[5]!.label, 'ISO 8601 +08:00');
  assert.equal(sh[5]!.value, '2024-11-05T16:00:00.123+08:00');
  assert.equal(sh[4]!.value, '2024-11-05T08:00:00.123Z');
});
