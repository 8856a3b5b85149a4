import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NOW, iso, ns, primaryOf, read } from './helpers.ts';
import { readYmd } from '../../../src/engine/dates/ymd.ts';
import { makeFields, expandYear } from '../../../src/engine/dates/fields.ts';
import type { ResolvedOptions } from '../../../src/engine/types.ts';

const SHANGHAI: ResolvedOptions = {
  zone: 'Asia/Shanghai',
  dateOrder: 'MDY',
  numberUnit: 'auto',
  now: NOW,
};

interface Expect {
  label: string;
  at: string;
  zone?: unknown;
  precision?: string;
  notes?: string[];
  confident?: boolean;
}

/** Each text read in Asia/Shanghai unless a zone is given; one reading expected. */
const ONE: [string, Expect, string?][] = [
  [
    '2024-11-05T08:00:00.123Z',
    {
      label: 'ISO 8601',
      at: '2024-11-05T08:00:00.123Z',
      zone: { kind: 'fixed', offsetSec: 0, label: 'UTC' },
      precision: 'ms',
      confident: true,
    },
  ],
  [
    '2024-11-05 16:00:00',
    {
      label: 'ISO 8601',
      at: '2024-11-05T08:00:00.000Z',
      zone: { kind: 'assumed', id: 'Asia/Shanghai' },
      precision: 's',
    },
  ],
  ['2024-11-05', { label: 'ISO 8601 date', at: '2024-11-04T16:00:00.000Z', precision: 'day' }],
  ['2024/11/05', { label: 'YYYY/MM/DD', at: '2024-11-04T16:00:00.000Z', precision: 'day' }],
  ['2024.11.05', { label: 'YYYY/MM/DD', at: '2024-11-04T16:00:00.000Z' }],
  ['2024-11-05_16:00', { label: 'ISO 8601', at: '2024-11-05T08:00:00.000Z', precision: 'min' }],
  ['2024-11-05, 4:00 p.m.', { label: 'ISO 8601', at: '2024-11-05T08:00:00.000Z' }],
  ['2024-11-05 12:00 am', { label: 'ISO 8601', at: '2024-11-04T16:00:00.000Z' }],
  ['2024-11-05 12:00 PM', { label: 'ISO 8601', at: '2024-11-05T04:00:00.000Z' }],
  [
    '2024-11-05t08:00:00,5+01:00',
    { label: 'ISO 8601', at: '2024-11-05T07:00:00.500Z', precision: 'ms' },
  ],
  [
    '2024-11-05T08:00:00.123456Z',
    { label: 'ISO 8601', at: '2024-11-05T08:00:00.123Z', precision: 'us' },
  ],
  ['2024-02-29', { label: 'ISO 8601 date', at: '2024-02-28T16:00:00.000Z' }],
  [
    '2024-06-30 23:59:60Z',
    { label: 'ISO 8601', at: '2024-06-30T23:59:59.000Z', notes: ['Leap second :60 shown as :59'] },
  ],
  [
    '2024-11-05 16:00 北京时间',
    {
      label: 'ISO 8601',
      at: '2024-11-05T08:00:00.000Z',
      zone: { kind: 'iana', id: 'Asia/Shanghai' },
    },
    'UTC',
  ],
  [
    '2024-11-05T08:00:00+09:00[Europe/Paris]',
    {
      label: 'ISO 8601',
      at: '2024-11-04T23:00:00.000Z',
      zone: { kind: 'fixed', offsetSec: 32400, label: '+09:00' },
      notes: ["Offset +09:00 doesn't match Europe/Paris — used the offset"],
    },
  ],
  [
    '2024-11-05T09:00:00+01:00[Europe/Paris]',
    { label: 'ISO 8601', at: '2024-11-05T08:00:00.000Z', notes: [] },
  ],
  [
    '2024-11-05 02:00 CST',
    {
      label: 'ISO 8601',
      at: '2024-11-04T18:00:00.000Z',
      zone: { kind: 'fixed', offsetSec: 28800, label: 'CST' },
      notes: ['CST is ambiguous — read as China Standard Time (+08:00)'],
    },
  ],
  ['0999-01-01', { label: 'ISO 8601 date', at: '0998-12-31T15:54:17.000Z', confident: false }],
  ['20241105T080000Z', { label: 'ISO 8601 basic', at: '2024-11-05T08:00:00.000Z', precision: 's' }],
  [
    '20241105t0800,25+0100',
    { label: 'ISO 8601 basic', at: '2024-11-05T07:00:00.250Z', precision: 'ms' },
  ],
  [
    '05/Nov/2024:08:00:00 +0000',
    {
      label: 'Common Log Format',
      at: '2024-11-05T08:00:00.000Z',
      zone: { kind: 'fixed', offsetSec: 0, label: '+0000' },
    },
  ],
  [
    'Tue, 05 Nov 2024 08:00:00 GMT',
    {
      label: 'RFC 2822',
      at: '2024-11-05T08:00:00.000Z',
      zone: { kind: 'fixed', offsetSec: 0, label: 'GMT' },
    },
  ],
  ['Tue, 5 Nov 2024 03:00:00 -0500', { label: 'RFC 2822', at: '2024-11-05T08:00:00.000Z' }],
  [
    '5th November 2024 at 4:00 pm',
    { label: 'Day Month Year', at: '2024-11-05T08:00:00.000Z', precision: 'min' },
  ],
  ['05-Nov-2024 16:00', { label: 'Day Month Year', at: '2024-11-05T08:00:00.000Z' }],
  [
    '5 Nov 24',
    {
      label: 'Day Month Year',
      at: '2024-11-04T16:00:00.000Z',
      notes: ['Two-digit year read as 2024'],
      precision: 'day',
    },
  ],
  [
    '5 Nov 69',
    {
      label: 'Day Month Year',
      at: '1969-11-04T16:00:00.000Z',
      notes: ['Two-digit year read as 1969'],
    },
  ],
  ['Tue Nov 5 08:00:00 UTC 2024', { label: 'Unix date', at: '2024-11-05T08:00:00.000Z' }],
  ['Nov  5 16:00:00 CST 2024', { label: 'Unix date', at: '2024-11-05T08:00:00.000Z' }],
  ['Tue Nov 5 09:00:00 +01:00 2024', { label: 'Unix date', at: '2024-11-05T08:00:00.000Z' }],
  [
    'Tue Nov 05 2024 16:00:00 GMT+0800 (China Standard Time)',
    {
      label: 'JavaScript Date',
      at: '2024-11-05T08:00:00.000Z',
      zone: { kind: 'fixed', offsetSec: 28800, label: 'GMT+0800' },
    },
  ],
  [
    'November 5th, 2024 at 8:00 PM',
    { label: 'Month Day Year', at: '2024-11-05T12:00:00.000Z', precision: 'min' },
  ],
  ['Nov. 5, 2024', { label: 'Month Day Year', at: '2024-11-04T16:00:00.000Z', precision: 'day' }],
  ['Sept 5 2024 @ 9:30', { label: 'Month Day Year', at: '2024-09-05T01:30:00.000Z' }],
  [
    'Nov 5 08:00:00',
    {
      label: 'Syslog',
      at: '2024-11-05T00:00:00.000Z',
      notes: ['No year in the text — assumed 2024'],
      precision: 's',
    },
  ],
  [
    '2024年11月5日 16:00',
    { label: 'Chinese date', at: '2024-11-05T08:00:00.000Z', precision: 'min' },
  ],
  [
    '2024年11月5日 下午4点',
    { label: 'Chinese date', at: '2024-11-05T08:00:00.000Z', precision: 'min' },
  ],
  [
    '2024年11月5日星期二 晚上8点30分15秒',
    { label: 'Chinese date', at: '2024-11-05T12:30:15.000Z', precision: 's' },
  ],
  ['2024年11月5号 中午12点', { label: 'Chinese date', at: '2024-11-05T04:00:00.000Z' }],
  ['2024年11月5日 凌晨12:30', { label: 'Chinese date', at: '2024-11-04T16:30:00.000Z' }],
  ['2024年11月5日 16:30分', { label: 'Chinese date', at: '2024-11-05T08:30:00.000Z' }],
  ['13/05/2024', { label: 'DD/MM/YYYY', at: '2024-05-12T16:00:00.000Z' }],
  ['05/13/2024', { label: 'MM/DD/YYYY', at: '2024-05-12T16:00:00.000Z' }],
  ['05.11.2024', { label: 'DD/MM/YYYY', at: '2024-11-04T16:00:00.000Z' }],
  ['05/05/2024 16:00 UTC', { label: 'MM/DD/YYYY', at: '2024-05-05T16:00:00.000Z', notes: [] }],
];

test('one reading for each layout', () => {
  for (const [text, want, zone] of ONE) {
    const r = read(text, zone);
    assert.ok(r, `${text}: no reading`);
    assert.equal(r.candidates.length, 1, `${text}: one candidate`);
    const c = primaryOf(r);
    assert.equal(c?.label, want.label, text);
    assert.equal(iso(c), want.at, text);
    if (want.zone !== undefined) assert.deepEqual(c?.zone, want.zone, text);
    if (want.precision !== undefined) assert.equal(c?.precision, want.precision, text);
    if (want.notes !== undefined) assert.deepEqual(c?.notes, want.notes, text);
    assert.equal(c?.confident, want.confident ?? true, text);
  }
});

test('fractions keep every nanosecond, also before 1970', () => {
  const cases: [string, bigint, string][] = [
    ['2024-11-05T08:00:00.123456789Z', 1_730_793_600_123_456_789n, 'ns'],
    ['1969-12-31T23:59:59.999999999Z', -1n, 'ns'],
    ['1969-12-31 23:59:59,9999999 UTC', -100n, 'ns'],
    ['20241105T080000.000001Z', 1_730_793_600_000_001_000n, 'us'],
  ];
  for (const [text, want, precision] of cases) {
    const c = primaryOf(read(text));
    assert.equal(c?.ns, want, text);
    assert.equal(c?.precision, precision, text);
  }
});

test('texts no recogniser accepts', () => {
  for (const text of [
    '2024-02-30',
    '2024-11-05 24:00',
    '2023-02-29',
    '2024-13-01',
    '2024-11-05 25:00 am',
    '2024-11-05 12:60',
    '2024-11-05 12:00:61',
    '2024-11-05 foo',
    '2024-11/05',
    'Nov 5',
    'Feb 30 2024',
    '32 Nov 2024',
    '13/13/2024',
    '05/11/2024 1pm',
    '02/30/2024',
    'Tue Nov 5 08:00:00 XYZ 2024',
    'Tue Nov 5 08:00:00 UTC 24',
    '5 Nov 2024 [Mars/Olympus]',
    '20241105T2500',
  ]) {
    assert.equal(read(text), undefined, text);
  }
});

test('a time with pm past twelve is refused whole and found inside the text instead', () => {
  assert.equal(readYmd('2024-11-05 13:00 pm', SHANGHAI), undefined);
  const r = read('2024-11-05 13:00 pm');
  assert.equal(r?.found, '2024-11-05 13:00');
  assert.equal(iso(primaryOf(r)), '2024-11-05T05:00:00.000Z');
});

test('numeric dates with the year last offer both orders when both make sense', () => {
  const mdy = read('05/11/2024', 'Asia/Shanghai', { dateOrder: 'MDY' });
  assert.equal(mdy?.primary, 0);
  assert.deepEqual(
    mdy?.candidates.map((c) => [c.id, c.short, c.label, iso(c), c.notes]),
    [
      [
        'mdy',
        'MM/DD',
        'MM/DD/YYYY',
        '2024-05-10T16:00:00.000Z',
        ['Could be DD/MM/YYYY too — switch above'],
      ],
      ['dmy', 'DD/MM', 'DD/MM/YYYY', '2024-11-04T16:00:00.000Z', []],
    ],
  );
  const dmy = read('05/11/2024', 'Asia/Shanghai', { dateOrder: 'DMY' });
  assert.equal(dmy?.primary, 1);
  assert.deepEqual(dmy?.candidates[1]?.notes, ['Could be MM/DD/YYYY too — switch above']);
  assert.deepEqual(dmy?.candidates[0]?.notes, []);
  // the same number twice is one reading, without the note
  assert.deepEqual(
    read('05/05/2024')?.candidates.map((c) => [c.id, c.notes.length]),
    [['mdy', 0]],
  );
});

test('syslog stamps take the year that keeps them at most a day ahead of now', () => {
  const jan = Date.UTC(2025, 0, 10);
  const r = read('Nov 5 08:00:00', 'UTC', { now: jan });
  assert.deepEqual(primaryOf(r)?.notes, ['No year in the text — assumed 2024']);
  assert.equal(iso(primaryOf(r)), '2024-11-05T08:00:00.000Z');
  // within a day ahead stays in this year
  const soon = read('Nov 6 07:00', 'UTC');
  assert.equal(iso(primaryOf(soon)), '2024-11-06T07:00:00.000Z');
  const later = read('Nov 6 09:00', 'UTC');
  assert.equal(iso(primaryOf(later)), '2023-11-06T09:00:00.000Z');
  // the year comes from now on the clock of the zone the stamp names
  const eve = Date.UTC(2024, 11, 31, 20);
  assert.equal(
    primaryOf(read('Jan 1 05:00 Asia/Tokyo', 'UTC', { now: eve }))?.notes[0],
    'No year in the text — assumed 2025',
  );
  // 29 February in a common year is not moved to another year
  assert.equal(read('Feb 29 10:00', 'UTC', { now: Date.UTC(2025, 5, 1) }), undefined);
  assert.equal(read('Feb 29 10:00', 'UTC', { now: Date.UTC(2024, 1, 27, 12) }), undefined);
});

test('now is the reading clock, never confident', () => {
  for (const text of ['now', 'NOW', '现在']) {
    const c = primaryOf(read(text));
    assert.equal(c?.label, 'Now', text);
    assert.equal(c?.ns, ns('2024-11-05T08:00:00Z'));
    assert.equal(c?.zone, undefined);
    assert.equal(c?.confident, false);
  }
  assert.equal(read('nowhere'), undefined);
});

test('compact dates come first among the epoch readings', () => {
  const r = read('20241105');
  assert.deepEqual(
    r?.candidates.map((c) => c.id),
    ['compact', 's', 'ms', 'us', 'ns'],
  );
  assert.equal(r?.primary, 0);
  assert.equal(r?.candidates[0]?.short, 'date');
  assert.equal(r?.candidates[0]?.label, 'YYYYMMDD');
  assert.equal(r?.candidates[0]?.detail, undefined);
  const long = read('20241105080000')?.candidates[0];
  assert.deepEqual(
    [long?.short, long?.label, iso(long), long?.zone, long?.precision],
    [
      'date-time',
      'YYYYMMDDHHmmss',
      '2024-11-05T00:00:00.000Z',
      { kind: 'assumed', id: 'Asia/Shanghai' },
      's',
    ],
  );
  for (const digits of ['18991231', '21010101', '20241305', '20241105250000']) {
    assert.notEqual(read(digits)?.candidates[0]?.id, 'compact', digits);
  }
  assert.equal(read('21001231')?.candidates[0]?.id, 'compact');
});

test('field checks', () => {
  assert.equal(makeFields(2024, 2, 29)?.precision, 'day');
  assert.equal(makeFields(2023, 2, 29), undefined);
  assert.equal(makeFields(1900, 2, 29), undefined);
  assert.equal(makeFields(2000, 2, 29)?.day, 29);
  const f = makeFields(2024, 1, 1, ['9', '05', '07', '123456789']);
  assert.deepEqual(
    [f?.hour, f?.minute, f?.second, f?.ms, f?.subMs, f?.precision],
    [9, 5, 7, 123, 456789, 'ns'],
  );
  assert.equal(makeFields(2024, 1, 1, ['1', '00', '00', '1234'])?.precision, 'us');
  assert.equal(makeFields(2024, 1, 1, ['12', '00', undefined, undefined, 'a'])?.hour, 0);
  assert.equal(makeFields(2024, 1, 1, ['12', '00', undefined, undefined, 'P'])?.hour, 12);
  assert.equal(makeFields(2024, 1, 1, ['0', '00', undefined, undefined, 'a']), undefined);
  assert.deepEqual(
    ['00', '68', '69', '99', '5', '123', '2024'].map(expandYear),
    [2000, 2068, 1969, 1999, 5, 123, 2024],
  );
});
