// The layouts of server and application logs, read whole: one table per layout with its
// readings and its refusals.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NOW, iso, primaryOf, read } from './helpers.ts';

interface Want {
  label: string;
  at: string;
  precision?: string;
  notes?: string[];
  confident?: boolean;
}

function check(text: string, want: Want, zone = 'Asia/Shanghai', extra = {}) {
  const r = read(text, zone, extra);
  assert.ok(r, `${text}: no reading`);
  const c = primaryOf(r);
  assert.equal(c?.label, want.label, text);
  assert.equal(iso(c), want.at, text);
  if (want.precision !== undefined) assert.equal(c?.precision, want.precision, text);
  if (want.notes !== undefined) assert.deepEqual(c?.notes, want.notes, text);
  assert.equal(c?.confident, want.confident ?? true, text);
}

const ASSUMED_2024 = 'No year in the text — assumed 2024';
const JAN_2025 = Date.UTC(2025, 0, 10);

test('Android logcat: month and day without a year', () => {
  check('03-17 16:13:38.811', {
    label: 'Android logcat',
    at: '2024-03-17T08:13:38.811Z',
    precision: 'ms',
    notes: [ASSUMED_2024],
  });
  // more than a day ahead of now is last year's
  check('11-06 09:00:00.000', { label: 'Android logcat', at: '2023-11-06T09:00:00.000Z' }, 'UTC');
  check('11-06 07:00:00.000', { label: 'Android logcat', at: '2024-11-06T07:00:00.000Z' }, 'UTC');
  check(
    '12-31 23:00:00.000 +0000',
    { label: 'Android logcat', at: '2024-12-31T23:00:00.000Z' },
    'UTC',
    { now: JAN_2025 },
  );
  for (const bad of ['13-17 16:13:38.811', '03-17 24:13:38.811', '03-32 16:13:38.811']) {
    assert.equal(read(bad), undefined, bad);
  }
  assert.equal(read('02-29 10:00:00.000', 'UTC', { now: Date.UTC(2025, 5, 1) }), undefined);
});

test('DB2 timestamps: a dash before the time, dots inside it', () => {
  check('2005-06-03-15.42.50.675872', {
    label: 'DB2 timestamp',
    at: '2005-06-03T07:42:50.675Z',
    precision: 'us',
  });
  const long = primaryOf(read('2005-06-03-15.42.50.123456789012', 'UTC'));
  assert.equal(long?.ns, 1_117_813_370_123_456_789n);
  assert.equal(long?.precision, 'ns');
  check('2005-06-03-15.42.50', { label: 'DB2 timestamp', at: '2005-06-03T07:42:50.000Z' });
  for (const bad of ['2005-13-03-15.42.50', '2005-06-03-24.00.00', '2005-06-03-15.42']) {
    assert.equal(read(bad), undefined, bad);
  }
});

test('six-digit dates with a two-digit year', () => {
  check('081109 203615', {
    label: 'YYMMDD HHmmss',
    at: '2008-11-09T12:36:15.000Z',
    precision: 's',
    notes: ['Two-digit year read as 2008'],
  });
  check('081109 9:05:03', { label: 'YYMMDD H:mm:ss', at: '2008-11-09T01:05:03.000Z' });
  check('691109  20:36:15', { label: 'YYMMDD H:mm:ss', at: '1969-11-09T12:36:15.000Z' });
  for (const bad of ['081309 203615', '081109 256015', '081109 2036', '0811091 203615']) {
    assert.equal(read(bad), undefined, bad);
  }
});

test('unpadded hour, minute and second with the milliseconds last', () => {
  check('20171224-0:0:0:237', {
    label: 'YYYYMMDD-H:m:s:SSS',
    at: '2017-12-23T16:00:00.237Z',
    precision: 'ms',
  });
  // the milliseconds are a count, not a fraction
  check('20171223-22:15:29:57', {
    label: 'YYYYMMDD-H:m:s:SSS',
    at: '2017-12-23T14:15:29.057Z',
  });
  check('20171223-22:15:29', { label: 'YYYYMMDD-H:m:s:SSS', at: '2017-12-23T14:15:29.000Z' });
  for (const bad of ['20171224-24:0:0:1', '20171224-0:60:0:1', '20171224-0:0:0:1234']) {
    assert.equal(read(bad), undefined, bad);
  }
});

test('MM.dd HH:mm:ss only when the first field is a month and the second a day', () => {
  check('10.30 16:49:06', {
    label: 'MM.DD HH:mm:ss',
    at: '2024-10-30T08:49:06.000Z',
    notes: [ASSUMED_2024],
  });
  for (const bad of ['30.10 16:49:06', '13.01 16:49:06', '02.30 16:49:06']) {
    assert.equal(read(bad), undefined, bad);
  }
});

test('yy/MM/dd HH:mm:ss, and the same digits read day first', () => {
  const mdy = read('17/06/09 20:10:40', 'Asia/Shanghai', { dateOrder: 'MDY' });
  assert.equal(mdy?.primary, 0);
  assert.deepEqual(
    mdy?.candidates.map((c) => [c.id, c.short, c.label, iso(c), c.notes]),
    [
      [
        'date',
        'YY/MM/DD',
        'YY/MM/DD',
        '2017-06-09T12:10:40.000Z',
        ['Two-digit year read as 2017', 'Could be DD/MM/YY too — switch above'],
      ],
      ['dmy', 'DD/MM/YY', 'DD/MM/YY', '2009-06-17T12:10:40.000Z', ['Two-digit year read as 2009']],
    ],
  );
  const dmy = read('17/06/09 20:10:40', 'Asia/Shanghai', { dateOrder: 'DMY' });
  assert.equal(dmy?.primary, 1);
  assert.equal(primaryOf(dmy)?.notes.at(-1), 'Could be YY/MM/DD too — switch above');
  // only one reading is a date, or both are the same day
  assert.deepEqual(
    read('31/06/09 20:10:40')?.candidates.map((c) => c.label),
    ['YY/MM/DD'],
  );
  assert.deepEqual(
    read('09/06/09 20:10:40')?.candidates.map((c) => [c.label, c.notes.length]),
    [['YY/MM/DD', 1]],
  );
  assert.equal(read('24/13/05 20:10:40'), undefined);
});

test('klog: a level letter, then month and day without a year', () => {
  check('I1105 16:00:00.123456', {
    label: 'klog',
    at: '2024-11-05T08:00:00.123Z',
    precision: 'us',
    notes: [ASSUMED_2024],
  });
  check('E0101 00:00:01', { label: 'klog', at: '2024-12-31T16:00:01.000Z' }, 'Asia/Shanghai', {
    now: JAN_2025,
  });
  for (const bad of ['X1105 16:00:00', 'i1105 16:00:00', 'I1305 16:00:00', 'I1105 16:00']) {
    assert.equal(read(bad), undefined, bad);
  }
});

test('layouts the ordinary readers already take, as logs write them', () => {
  check('2024/11/05 08:00:00', { label: 'YYYY/MM/DD', at: '2024-11-05T00:00:00.000Z' });
  check('05-Nov-2024 16:00:00.123', { label: 'Day Month Year', at: '2024-11-05T08:00:00.123Z' });
  check('2024-11-05 08:00:00.123 Europe/Paris', {
    label: 'ISO 8601',
    at: '2024-11-05T07:00:00.123Z',
  });
  check('2024-11-05 08:00:00.123 WIB', { label: 'ISO 8601', at: '2024-11-05T01:00:00.123Z' });
});

test('ISO 8601 with more than nine fraction digits is cut to the nanosecond', () => {
  const c = primaryOf(read('2024-11-05T08:00:00.1234567891Z'));
  assert.equal(c?.ns, 1_730_793_600_123_456_789n);
  assert.deepEqual(c?.notes, ['Digits past the nanosecond ignored']);
  assert.deepEqual(c?.zone, { kind: 'fixed', offsetSec: 0, label: 'UTC' });
  assert.equal(
    primaryOf(read('20241105T080000,000000000999+0100'))?.ns,
    1_730_790_000_000_000_000n,
  );
  // with a word after it the text is no longer read whole, but the timestamp is found in it
  assert.equal(
    read('2024-11-05T08:00:00.1234567891 junk')?.found,
    '2024-11-05T08:00:00.1234567891',
  );
});

test('ISO end of day T24:00 is midnight of the next day', () => {
  const note = '24:00 is the end of the day — shown as 00:00 the next day';
  check('2024-11-05T24:00:00Z', {
    label: 'ISO 8601',
    at: '2024-11-06T00:00:00.000Z',
    precision: 's',
    notes: [note],
  });
  check('2024-12-31T24:00+08:00', { label: 'ISO 8601', at: '2024-12-31T16:00:00.000Z' });
  check('2024-02-28T24:00:00.000', { label: 'ISO 8601', at: '2024-02-28T16:00:00.000Z' });
  for (const bad of [
    '2024-11-05T24:00:01',
    '2024-11-05T24:01',
    '2024-11-31T24:00',
    '2024-11-05T24:00:00.5',
  ]) {
    assert.equal(read(bad), undefined, bad);
  }
});

test('small things: full-width punctuation, 半, the minus sign, a zone named first', () => {
  check('２０２４－１１－０５', { label: 'ISO 8601 date', at: '2024-11-04T16:00:00.000Z' });
  check('２０２４／１１／０５　０８：００', {
    label: 'YYYY/MM/DD',
    at: '2024-11-05T00:00:00.000Z',
  });
  check('2024年11月5日 8点半', { label: 'Chinese date', at: '2024-11-05T00:30:00.000Z' });
  check('2024年11月5日 下午3点半', { label: 'Chinese date', at: '2024-11-05T07:30:00.000Z' });
  const minus = read('\u22121730793600');
  assert.equal(primaryOf(minus)?.ns, -1_730_793_600_000_000_000n);
  assert.equal(primaryOf(minus)?.confident, false);
  const utc = primaryOf(read('UTC: 2024-11-05 08:00:00'));
  assert.equal(iso(utc), '2024-11-05T08:00:00.000Z');
  assert.deepEqual(utc?.zone, { kind: 'fixed', offsetSec: 0, label: 'UTC' });
  check('gmt: 2024-11-05 08:00', { label: 'ISO 8601', at: '2024-11-05T08:00:00.000Z' });
  // a date that names another zone after the prefix is not trusted
  check('UTC: 2024-11-05 08:00:00+08:00', {
    label: 'ISO 8601',
    at: '2024-11-05T08:00:00.000Z',
    notes: ['The text gives two zones, +08:00 and UTC — used UTC'],
    confident: false,
  });
});

test('晚上12点 is the midnight that ends the day', () => {
  check('2024年11月5日 晚上12点', { label: 'Chinese date', at: '2024-11-05T16:00:00.000Z' });
  check('2024年12月31日 晚上12点半', { label: 'Chinese date', at: '2024-12-31T16:30:00.000Z' });
  check('2024年2月28日 晚上12点', { label: 'Chinese date', at: '2024-02-28T16:00:00.000Z' });
  check('2024年11月5日 晚上11点', { label: 'Chinese date', at: '2024-11-05T15:00:00.000Z' });
  assert.equal(read('2024年2月30日 晚上12点'), undefined);
});

void NOW;
