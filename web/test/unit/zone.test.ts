import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  canonicalZone,
  cityName,
  daysInMonth,
  formatOffset,
  gmtLabel,
  isUtc,
  localZone,
  offsetSeconds,
  utcMs,
  wallTime,
  wallToEpochMs,
  zoneAbbr,
  zoneCatalogue,
} from '../../src/engine/index.ts';
import { readParts, readText, zoneFormatter } from '../../src/engine/zone-db.ts';

const at = (iso: string) => Date.parse(iso);

test('wallTime in UTC is plain arithmetic, floored to the second', () => {
  assert.deepEqual(wallTime(0, 'UTC'), {
    year: 1970,
    month: 1,
    day: 1,
    hour: 0,
    minute: 0,
    second: 0,
    weekday: 4,
  });
  assert.deepEqual(wallTime(-1, 'Etc/UTC'), {
    year: 1969,
    month: 12,
    day: 31,
    hour: 23,
    minute: 59,
    second: 59,
    weekday: 3,
  });
  assert.deepEqual(wallTime(-62_167_219_200_000, 'UTC'), {
    year: 0,
    month: 1,
    day: 1,
    hour: 0,
    minute: 0,
    second: 0,
    weekday: 6,
  });
});

test('wallTime in a named zone agrees with UTC arithmetic plus the offset', () => {
  const w = wallTime(at('2024-11-05T08:00:00.999Z'), 'Asia/Shanghai');
  assert.deepEqual(w, {
    year: 2024,
    month: 11,
    day: 5,
    hour: 16,
    minute: 0,
    second: 0,
    weekday: 2,
  });
  // Years before 1 come back in astronomical numbering, on the proleptic Gregorian calendar.
  const bc = wallTime(utcMs(-1, 6, 15, 12), 'Europe/Paris');
  assert.equal(bc.year, -1);
  assert.equal(bc.month, 6);
  assert.equal(bc.day, 15);
  assert.equal(bc.weekday, wallTime(utcMs(-1, 6, 15, 12), 'UTC').weekday);
});

test('changing a reading does not change the next answer', () => {
  const ms = at('2024-11-05T08:00:00Z');
  const w = wallTime(ms, 'Asia/Tokyo');
  w.hour = 99;
  assert.equal(wallTime(ms, 'Asia/Tokyo').hour, 17);
  assert.equal(offsetSeconds(ms, 'Asia/Tokyo'), 9 * 3600);
});

test('offsetSeconds keeps local mean time seconds and works before 1970', () => {
  const lmt = offsetSeconds(utcMs(1800, 1, 1), 'Asia/Shanghai');
  assert.equal(lmt, 29143);
  assert.equal(formatOffset(lmt), '+08:05:43');
  assert.equal(formatOffset(lmt, { colon: false }), '+080543');
  assert.equal(gmtLabel(lmt), 'UTC+8:05');
  assert.equal(offsetSeconds(at('1969-07-01T00:00:00Z') - 1, 'America/New_York'), -4 * 3600);
  assert.equal(offsetSeconds(at('2024-01-15T00:00:00Z'), 'Asia/Kolkata'), 19800);
  assert.equal(offsetSeconds(123, 'UTC'), 0);
});

test('wallToEpochMs resolves gaps and overlaps without searching', () => {
  const cases: [string, [number, number, number, number, number], string, string | undefined][] = [
    ['America/New_York', [2024, 3, 10, 2, 30], '2024-03-10T07:30:00Z', 'gap'],
    ['America/New_York', [2024, 11, 3, 1, 30], '2024-11-03T05:30:00Z', 'overlap'],
    ['Europe/London', [2024, 7, 1, 12, 0], '2024-07-01T11:00:00Z', undefined],
    ['Europe/Berlin', [2024, 3, 31, 2, 30], '2024-03-31T01:30:00Z', 'gap'],
    ['Europe/Berlin', [2024, 10, 27, 2, 30], '2024-10-27T00:30:00Z', 'overlap'],
    ['Asia/Shanghai', [2024, 11, 5, 16, 0], '2024-11-05T08:00:00Z', undefined],
    ['UTC', [2024, 3, 10, 2, 30], '2024-03-10T02:30:00Z', undefined],
    // Half-hour shift (Lord Howe): the gap is 30 minutes wide.
    ['Australia/Lord_Howe', [2024, 10, 6, 2, 15], '2024-10-05T15:45:00Z', 'gap'],
  ];
  for (const [zone, [year, month, day, hour, minute], iso, mark] of cases) {
    const r = wallToEpochMs({ year, month, day, hour, minute, second: 0 }, zone);
    assert.equal(new Date(r.ms).toISOString().replace('.000', ''), iso, `${zone} ${iso}`);
    assert.equal(r.mark, mark, `${zone} ${iso} mark`);
  }
  assert.equal(
    wallToEpochMs(
      { year: 2024, month: 11, day: 5, hour: 16, minute: 0, second: 0 },
      'Asia/Shanghai',
    ).ms,
    1_730_793_600_000,
  );
  assert.equal(
    wallToEpochMs({ year: 2024, month: 1, day: 1, hour: 0, minute: 0, second: 0, ms: 7 }, 'UTC').ms,
    at('2024-01-01T00:00:00.007Z'),
  );
});

test('zone operations hold up at the ends of the instant range', () => {
  const max = 8_640_000_000_000_000;
  for (const ms of [max, -max]) {
    const w = wallTime(ms, 'Asia/Shanghai');
    assert.ok(Number.isFinite(w.year) && Number.isFinite(w.weekday));
    assert.ok(Number.isFinite(offsetSeconds(ms, 'America/New_York')));
  }
  const r = wallToEpochMs(
    { year: 275760, month: 9, day: 13, hour: 8, minute: 0, second: 0 },
    'Asia/Shanghai',
  );
  assert.equal(r.ms, max);
});

test('canonicalZone accepts every form of UTC, case-free names, and nothing else', () => {
  assert.equal(canonicalZone('  Zulu '), 'UTC');
  assert.equal(canonicalZone('etc/gmt'), 'UTC');
  assert.equal(canonicalZone('Etc/UTC'), 'UTC');
  assert.equal(canonicalZone('europe/paris'), 'Europe/Paris');
  assert.equal(canonicalZone('AMERICA/NEW_YORK'), 'America/New_York');
  for (const bad of [
    '',
    '   ',
    42,
    null,
    undefined,
    {},
    'Mars/Olympus',
    '+05:30',
    'auto',
    '\ud800',
  ]) {
    assert.equal(canonicalZone(bad), undefined, String(bad));
  }
  // A link name gives whichever identifier the facility treats as canonical; it must round-trip.
  const link = canonicalZone('US/Pacific');
  assert.ok(link);
  assert.equal(canonicalZone(link), link);
});

test('localZone names the computer zone canonically', () => {
  const z = localZone();
  assert.equal(canonicalZone(z), z);
  if (process.env.TZ === 'Pacific/Chatham' || process.env.TZ === 'America/St_Johns') {
    assert.equal(z, process.env.TZ);
  }
});

test('zoneAbbr gives only letter abbreviations', () => {
  assert.equal(zoneAbbr(at('2024-07-01T00:00:00Z'), 'UTC'), 'UTC');
  assert.equal(zoneAbbr(at('2024-01-15T00:00:00Z'), 'America/Los_Angeles'), 'PST');
  assert.equal(zoneAbbr(at('2024-07-15T00:00:00Z'), 'America/Los_Angeles'), 'PDT');
  // Shanghai's short name is an offset form (GMT+8).
  assert.equal(zoneAbbr(at('2024-07-15T00:00:00Z'), 'Asia/Shanghai'), undefined);
});

test('offset texts', () => {
  const fo: [number, { colon?: boolean; z?: boolean } | undefined, string][] = [
    [19800, undefined, '+05:30'],
    [-28800, { colon: false }, '-0800'],
    [0, undefined, '+00:00'],
    [0, { z: true }, 'Z'],
    [3600, { z: true }, '+01:00'],
    [-30, undefined, '-00:00:30'],
  ];
  for (const [sec, opts, text] of fo) assert.equal(formatOffset(sec, opts), text);
  const gl: [number, string][] = [
    [0, 'UTC'],
    [28800, 'UTC+8'],
    [-18000, 'UTC\u22125'],
    [19800, 'UTC+5:30'],
    [20700, 'UTC+5:45'],
    [-12600, 'UTC\u22123:30'],
    [29143, 'UTC+8:05'],
    [30, 'UTC+0'],
  ];
  for (const [sec, text] of gl) assert.equal(gmtLabel(sec), text);
});

test('cityName, isUtc, daysInMonth, utcMs', () => {
  assert.equal(cityName('America/Argentina/Buenos_Aires'), 'Buenos Aires');
  assert.equal(cityName('Etc/UTC'), 'UTC');
  assert.equal(cityName('EST5EDT'), 'EST5EDT');
  assert.ok(isUtc('UTC') && isUtc('Etc/UTC') && !isUtc('utc') && !isUtc('Etc/GMT'));
  assert.deepEqual(
    [2023, 2024, 1900, 2000].map((y) => daysInMonth(y, 2)),
    [28, 29, 28, 29],
  );
  assert.equal(daysInMonth(2024, 4), 30);
  assert.equal(daysInMonth(2024, 12), 31);
  assert.equal(wallTime(utcMs(5, 3, 1), 'UTC').year, 5);
  assert.equal(utcMs(1970, 1, 1, 0, 0, 1, 5), 1005);
  // Agrees with the host's Date over a wide span of days (Date.UTC maps 0-99 to 1900s, so skip).
  for (let y = 100; y < 3000; y += 37) {
    const d = new Date(0);
    d.setUTCFullYear(y, 1, 29);
    assert.equal(utcMs(y, 2, 29), d.getTime(), String(y));
  }
});

test('the quick reading of the formatted text agrees with the formatter parts', () => {
  const zones = [
    'America/New_York',
    'Asia/Kolkata',
    'Asia/Shanghai',
    'Europe/London',
    'Etc/GMT+12',
  ];
  const instants = [
    0, -1000, 1_730_793_600_000, -62_167_219_200_000, 8.64e15, -8.64e15, 253402300800000,
  ];
  for (const zone of zones) {
    const fmt = zoneFormatter(zone);
    for (const ms of instants) {
      const quick = readText(fmt.format(ms));
      assert.ok(quick, `${zone} ${ms}`);
      assert.deepEqual(quick, readParts(fmt.formatToParts(ms)), `${zone} ${ms}`);
    }
  }
  assert.equal(readText('Tuesday 5 November 2024'), undefined);
  assert.equal(readParts([{ type: 'literal', value: 'x' }]).wall, undefined);
  assert.equal(
    readParts([
      { type: 'era', value: 'B' },
      { type: 'year', value: '1' },
      { type: 'month', value: '1' },
      { type: 'day', value: '1' },
      { type: 'hour', value: '24' },
      { type: 'minute', value: '0' },
      { type: 'second', value: '0' },
      { type: 'weekday', value: 'Sat' },
    ]).wall?.year,
    0,
  );
});

test('wall readings of named zones match the platform formatter over many instants', () => {
  const zones = ['Pacific/Chatham', 'America/St_Johns', 'Asia/Kathmandu', 'Africa/Monrovia'];
  for (const zone of zones) {
    const fmt = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
    });
    for (let ms = -2_500_000_000_000; ms < 4_000_000_000_000; ms += 97_654_321_987) {
      const w = wallTime(ms, zone);
      const p = Object.fromEntries(fmt.formatToParts(ms).map((x) => [x.type, Number(x.value)]));
      assert.deepEqual(
        [w.year, w.month, w.day, w.hour, w.minute, w.second],
        [p.year, p.month, p.day, p.hour, p.minute, p.second],
        `${zone} ${ms}`,
      );
      // Offsets agree with the instant: the wall reading read as UTC, less the offset.
      const off = offsetSeconds(ms, zone);
      assert.equal(
        utcMs(w.year, w.month, w.day, w.hour, w.minute, w.second) - off * 1000,
        Math.floor(ms / 1000) * 1000,
      );
    }
  }
});

test('renamed zones come out under their current names, wherever they enter', () => {
  for (const [given, want] of [
    ['Asia/Kolkata', 'Asia/Kolkata'],
    ['asia/calcutta', 'Asia/Kolkata'],
    ['Europe/Kiev', 'Europe/Kyiv'],
    ['Asia/Saigon', 'Asia/Ho_Chi_Minh'],
    ['America/Buenos_Aires', 'America/Argentina/Buenos_Aires'],
  ]) {
    assert.equal(canonicalZone(given), want, given);
  }
  const catalogue = zoneCatalogue();
  assert.ok(catalogue.includes('Asia/Kolkata') && catalogue.includes('Europe/Kyiv'));
  assert.ok(!catalogue.includes('Asia/Calcutta') && !catalogue.includes('Europe/Kiev'));
  assert.equal(new Set(catalogue).size, catalogue.length);
  // The new name reads the same clock as the old one.
  assert.equal(offsetSeconds(Date.UTC(2024, 10, 5), 'Asia/Kolkata'), 19800);
});
