// Timestamps inside a line: every layout found at word boundaries and read with all of its
// text, the first pattern's reading kept primary, identifier digits never taken for epochs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { iso, primaryOf, read } from './helpers.ts';
import fc from 'fast-check';
import { SEARCH, gluedToIdentifier, searchMatches } from '../../../src/engine/search.ts';
import { adversarial, adversarialLogs, handMadeLogs } from '../../adversarial.ts';
import { parseWhole, resolveOptions } from '../../../src/engine/parse.ts';
import { READERS } from '../../../src/engine/readers.ts';
import { fromChinese } from '../../../src/engine/dates/chinese.ts';

/** Each line read in UTC: what is found, its instant, its label and whether it is confident. */
const LINES: [string, string, string, string, boolean][] = [
  [
    'Jun 15 12:13:20 combo sshd[23416]: authentication failure',
    'Jun 15 12:13:20',
    '2024-06-15T12:13:20.000Z',
    'Syslog',
    true,
  ],
  [
    '[Sun Dec 04 04:53:16 2005] [error] mod_jk child workerEnv in error state 6',
    'Sun Dec 04 04:53:16 2005',
    '2005-12-04T04:53:16.000Z',
    'Unix date',
    true,
  ],
  [
    '03-17 16:13:38.811  1702  2395 D WindowManager: freeze',
    '03-17 16:13:38.811',
    '2024-03-17T16:13:38.811Z',
    'Android logcat',
    true,
  ],
  [
    'RAS KERNEL 2005-06-03-15.42.50.675872 R02-M1-N0',
    '2005-06-03-15.42.50.675872',
    '2005-06-03T15:42:50.675Z',
    'DB2 timestamp',
    true,
  ],
  [
    '081109 203615 148 INFO dfs.DataNode',
    '081109 203615',
    '2008-11-09T20:36:15.000Z',
    'YYMMDD HHmmss',
    true,
  ],
  [
    '081109 9:05:03 mysqld started',
    '081109 9:05:03',
    '2008-11-09T09:05:03.000Z',
    'YYMMDD H:mm:ss',
    true,
  ],
  [
    '20171224-0:0:0:237|Step_LSC|30002312|onStandStepChanged 3579',
    '20171224-0:0:0:237',
    '2017-12-24T00:00:00.237Z',
    'YYYYMMDD-H:m:s:SSS',
    true,
  ],
  [
    '[10.30 16:49:06] chrome.exe - proxy open',
    '10.30 16:49:06',
    '2024-10-30T16:49:06.000Z',
    'MM.DD HH:mm:ss',
    true,
  ],
  [
    '17/06/09 20:10:40 INFO executor: Registered',
    '17/06/09 20:10:40',
    '2017-06-09T20:10:40.000Z',
    'YY/MM/DD',
    true,
  ],
  [
    '2024/11/05 08:00:00 [error] 1234#0: open() failed',
    '2024/11/05 08:00:00',
    '2024-11-05T08:00:00.000Z',
    'YYYY/MM/DD',
    true,
  ],
  [
    '05-Nov-2024 16:00:00.123 INFO [main] Catalina.start',
    '05-Nov-2024 16:00:00.123',
    '2024-11-05T16:00:00.123Z',
    'Day Month Year',
    true,
  ],
  [
    'I1105 16:00:00.123456    1234 main.go:42] Starting',
    'I1105 16:00:00.123456',
    '2024-11-05T16:00:00.123Z',
    'klog',
    true,
  ],
  [
    'Nov 5, 2024 8:00:00 AM org.example.Main run',
    'Nov 5, 2024 8:00:00 AM',
    '2024-11-05T08:00:00.000Z',
    'Month Day Year',
    true,
  ],
  [
    '"when": "Tue, 05 Nov 2024 08:00:00 GMT"',
    'Tue, 05 Nov 2024 08:00:00 GMT',
    '2024-11-05T08:00:00.000Z',
    'RFC 2822',
    true,
  ],
  [
    'logged 05/11/2024 08:00 by ops',
    '05/11/2024 08:00',
    '2024-05-11T08:00:00.000Z',
    'MM/DD/YYYY',
    true,
  ],
  [
    'built 20241105T080000Z ok',
    '20241105T080000Z',
    '2024-11-05T08:00:00.000Z',
    'ISO 8601 basic',
    true,
  ],
  [
    'order 20241105080000 shipped',
    '20241105080000',
    '2024-11-05T08:00:00.000Z',
    'YYYYMMDDHHmmss',
    true,
  ],
  [
    '服务于2024年11月5日 16:00启动',
    '2024年11月5日 16:00',
    '2024-11-05T16:00:00.000Z',
    'Chinese date',
    true,
  ],
  [
    '会议 2024年11月5日星期二 下午4点半 北京时间 开始',
    '2024年11月5日星期二 下午4点半 北京时间',
    '2024-11-05T08:30:00.000Z',
    'Chinese date',
    true,
  ],
  // read with all of their text
  [
    'Deployed at 2024-11-05 08:00:00 UTC+8 to prod',
    '2024-11-05 08:00:00 UTC+8',
    '2024-11-05T00:00:00.000Z',
    'ISO 8601',
    true,
  ],
  [
    'Job ran 2024-11-05 08:00 PM EST',
    '2024-11-05 08:00 PM EST',
    '2024-11-06T01:00:00.000Z',
    'ISO 8601',
    true,
  ],
  [
    'Sent 2024-11-05 08:00:00 GMT+0800 (CST)',
    '2024-11-05 08:00:00 GMT+0800 (CST)',
    '2024-11-05T00:00:00.000Z',
    'ISO 8601',
    true,
  ],
  [
    'stamp UTC: 2024-11-05 08:00:00 done',
    'UTC: 2024-11-05 08:00:00',
    '2024-11-05T08:00:00.000Z',
    'ISO 8601',
    true,
  ],
  [
    'at 2024-11-05T08:00:00.1234567891Z done',
    '2024-11-05T08:00:00.1234567891Z',
    '2024-11-05T08:00:00.123Z',
    'ISO 8601',
    true,
  ],
  ['value is -1730793600 now', '-1730793600', '1915-02-26T16:00:00.000Z', 'Unix seconds', false],
  [
    'value is \u22121730793600 now',
    '\u22121730793600',
    '1915-02-26T16:00:00.000Z',
    'Unix seconds',
    false,
  ],
];

test('timestamps of every layout are found inside a line', () => {
  for (const [text, found, at, label, confident] of LINES) {
    const r = read(text, 'UTC');
    assert.equal(r?.found, found, text);
    const c = primaryOf(r);
    assert.equal(iso(c), at, text);
    assert.equal(c?.label, label, text);
    assert.equal(c?.confident, confident, text);
  }
});

test('the first pattern keeps its reading; other timestamps follow, named by their text', () => {
  const r = read('Nov 5 07:59:00 host app: done at 1730793600', 'UTC');
  assert.equal(r?.found, '1730793600');
  assert.equal(r?.more, 1);
  assert.deepEqual(
    r?.candidates.map((c) => [c.id, c.detail]),
    [
      ['s', '10 digits'],
      ['ms', undefined],
      ['us', undefined],
      ['ns', undefined],
      ['date', 'Nov 5 07:59:00'],
    ],
  );
  assert.equal(iso(r?.candidates[4]), '2024-11-05T07:59:00.000Z');
  // without it, the leftmost timestamp of the line is the primary one
  const two = read(
    'Jun 15 12:13:20 a; Jun 15 12:14:00 b; Jun 15 12:15:00 c; Jun 15 12:16:00 d; e',
    'UTC',
  );
  assert.equal(two?.found, 'Jun 15 12:13:20');
  assert.equal(two?.more, 3);
  // at most three further readings, however many the line holds
  assert.equal(two?.candidates.length, 4);
  // past 80 units nothing found opens the card unasked, further readings included
  const long = read(`Jun 15 12:13:20 ${'x'.repeat(70)} Jun 15 12:14:00`, 'UTC');
  assert.equal(long?.found, 'Jun 15 12:13:20');
  assert.deepEqual(
    long?.candidates.map((c) => c.confident),
    [false, false],
  );
});

test('a date and time that does not read is passed over whole, never read in part', () => {
  for (const text of [
    'at 2024-11-05 25:00:00 x',
    'at 2024-11-05 12:60 x',
    'at Tue Nov 5 08:00:00 UTC 24 x',
    'at Tue Nov 5 08:00:00 XYZ 2024 x',
    'at 2024-11-05 x',
    '日期 2024年11月5日 无时间',
    'on 5 Nov 2024 [Mars/Olympus] x',
    'at 03-17 16:13:38.811.5 x',
  ]) {
    assert.equal(read(text, 'UTC'), undefined, text);
  }
});

test('digits glued to an identifier are never an epoch', () => {
  for (const text of [
    'Receiving block blk_-2285729896739318683 src: /10.250.19.102',
    'node a-1730793600 up',
    'node A_1730793600 up',
    'trace 0192fb56-7400-7000-8000-1730793600 done',
    'hash deadbeef-1730793600 done',
    'hash 1730793600-deadbeef done',
    'version 1.2.1730793600 ok',
  ]) {
    assert.equal(read(text, 'UTC'), undefined, text);
  }
  for (const [text, found] of [
    ['id=1730793600 and more', '1730793600'],
    ['ts:1730793600 x', '1730793600'],
    ['at (1730793600) ok', '1730793600'],
    ['range 2024-11-05-1730793600 x', '1730793600'],
    ['at -1730793600 ok', '-1730793600'],
  ] as const) {
    assert.equal(read(text, 'UTC')?.found, found, text);
  }
  assert.equal(gluedToIdentifier('x blk_-2285729896739318683', 6, 26), true);
  assert.equal(gluedToIdentifier('x -1730793600', 2, 13), false);
});

test('zone text after a found date that was not understood is said so, never trusted', () => {
  const cases: [string, string, string][] = [
    ['2024-11-05 08:00 America/Sao_Paul', 'America/Sao_Paul', '2024-11-05T00:00:00.000Z'],
    ['2024-11-05T08:00:00 +05:75 hello', '+05:75', '2024-11-05T00:00:00.000Z'],
    ['2024-11-05 08:00 UTC+99 x', '+99', '2024-11-05T08:00:00.000Z'],
    ['2024-11-05 08:00 XYZT x', 'XYZT', '2024-11-05T00:00:00.000Z'],
    ['at Nov 5 08:00:00 [Europe/Pariss] x', '[Europe/Pariss]', '2024-11-05T00:00:00.000Z'],
  ];
  for (const [text, zone, at] of cases) {
    const c = primaryOf(read(text));
    assert.equal(iso(c), at, text);
    assert.equal(c?.confident, false, text);
    assert.equal(c?.notes.at(-1), `The zone "${zone}" wasn't understood — read without it`, text);
  }
  // further readings of the line are judged the same way
  const further = read('at 1730793600, then 2024-11-05 08:00 Europe/Pariss', 'UTC');
  assert.deepEqual(
    [further?.candidates.at(-1)?.detail, further?.candidates.at(-1)?.confident],
    ['2024-11-05 08:00', false],
  );
  // words that only look like zone text do not count
  for (const text of [
    'a 2024-11-05 08:00:00 INFO hello',
    'x 2024-11-05 08:00:00 GET /x',
    'x 2024-11-05 08:00:00 ALERT disk full',
    'x 2024-11-05 08:00:00 [main] y',
    'x 2024-11-05 08:00:00 (pid 7) y',
    'x 2024-11-05 08:00:00,123 app/views.py:42 y',
    'x 2024-11-05 08:00:00 [a/b] y',
    'x 2024-11-05 08:00:00 - 5 items',
    '2024-11-05 13:00 pm',
  ]) {
    const c = primaryOf(read(text));
    assert.equal(c?.confident, true, text);
    assert.equal(c?.notes.length, 0, text);
  }
});

test('two zone designators that disagree are not trusted, inside a line or whole', () => {
  for (const [text, at, note] of [
    ['at 2024-11-05T08:00:00Z+05:00 x', '2024-11-05T03:00:00.000Z', 'UTC and +05:00 — used +05:00'],
    ['2024-11-05T08:00:00Z+05:00', '2024-11-05T03:00:00.000Z', 'UTC and +05:00 — used +05:00'],
    ['at 2024-11-05 08:00 PST EST x', '2024-11-05T13:00:00.000Z', 'PST and EST — used EST'],
  ] as const) {
    const c = primaryOf(read(text));
    assert.equal(iso(c), at, text);
    assert.equal(c?.confident, false, text);
    assert.equal(c?.notes.at(-1), `The text gives two zones, ${note}`, text);
  }
});

test('the search pattern finds each layout where it begins', () => {
  const cases: [string, string[]][] = [
    ['a 2024-11-05 08:00:00 b 03-17 16:13:38.811 c', ['2024-11-05 08:00:00', '03-17 16:13:38.811']],
    // not from the middle of a longer date or a number
    ['x2024-11-05 08:00 2024-11-05x 08:00 1.10.30 16:49:06', []],
    ['Tue Nov 5 08:00:00 x', []],
    ['blk_-2285729896739318683 -1730793600', ['-1730793600']],
  ];
  for (const [text, want] of cases) {
    SEARCH.lastIndex = 0;
    assert.deepEqual(
      [...text.matchAll(SEARCH)].map((m) => m[0]),
      want,
      text,
    );
  }
});

test('the search tried only where a timestamp can begin finds what a scan of every place finds', () => {
  const all = (text: string) => {
    SEARCH.lastIndex = 0;
    return [...text.matchAll(SEARCH)].map((m) => [m.index, m[0]]);
  };
  const few = (text: string) => searchMatches(text).map((m) => [m.index, m[0]]);
  for (const text of [...handMadeLogs(300), ...LINES.map((l) => l[0])]) {
    assert.deepEqual(few(text), all(text), text);
  }
  fc.assert(
    fc.property(fc.oneof(adversarialLogs(300), adversarial(200)), (text) => {
      assert.deepEqual(few(text), all(text));
    }),
    { numRuns: 400, seed: 20 },
  );
});

test('readers chosen by the first character read what trying every reader reads', () => {
  const opts = resolveOptions({ zone: 'Asia/Shanghai', now: 1_730_793_600_000 });
  const every = (text: string) => {
    for (const r of READERS) {
      const f = r.read(text, opts);
      if (f && f.candidates.length > 0) return f;
    }
    return undefined;
  };
  const texts = [
    ...LINES.map((l) => l[0]),
    ...LINES.map((l) => l[1]),
    ...handMadeLogs(120),
    'now',
    '现在',
    '\u22121730793600',
    'UTC: 2024-11-05 08:00:00',
    'I1105 16:00:00.123456',
    '２０２４－１１－０５',
    // as long as a UUID, without its dash
    'ObjectId("507f1f77bcf86cd799439011")',
  ];
  // Chinese texts are rewritten before any reader sees them; the rest go to the readers as they are
  const plain = (text: string) => fromChinese(text) === text;
  for (const text of texts.filter(plain)) {
    assert.deepEqual(parseWhole(text, opts), every(text), text);
  }
  fc.assert(
    fc.property(fc.oneof(adversarialLogs(60), adversarial(40)).filter(plain), (text) => {
      assert.deepEqual(parseWhole(text, opts), every(text));
    }),
    { numRuns: 400, seed: 20 },
  );
});
