// Cost of reading one representative text of each format through parse, and the slowest
// hostile text found. Goals: under 20 µs per whole-text reading, under 2 ms for any input.
import fc from 'fast-check';
import { parse } from '../src/engine/parse.ts';
import { wallToEpochMs } from '../src/engine/zone.ts';
import type { ParseOptions } from '../src/engine/types.ts';
import { adversarial, adversarialLogs, handMade, handMadeLogs } from '../test/adversarial.ts';
import { medianMicros, report } from './measure.ts';

const OPTS: ParseOptions = { zone: 'Asia/Shanghai', now: 1_730_793_600_000, dateOrder: 'MDY' };
const GOAL_US = 20;
const WORST_GOAL_MS = 2;

const SAMPLES: [string, string][] = [
  ['readNumber (epoch)', '1730793600'],
  ['readNumber (compact date)', '20241105080000'],
  ['readIds (ObjectId)', 'ObjectId("507f1f77bcf86cd799439011")'],
  ['readIds (UUID v7)', '0192fb56-7400-7000-8000-000000000000'],
  ['readIds (ULID)', '01JBXNCX000000000000000000'],
  ['readYmd (ISO 8601)', '2024-11-05T08:00:00.123+08:00[Asia/Shanghai]'],
  ['readYmd (Chinese date)', '2024年11月5日 下午4点 北京时间'],
  ['readIsoBasic', '20241105T080000Z'],
  ['readUnixDate', 'Tue Nov 5 08:00:00 UTC 2024'],
  ['readDayFirst (RFC 2822)', 'Tue, 05 Nov 2024 08:00:00 GMT'],
  ['readMonthFirst (JS Date)', 'Tue Nov 05 2024 16:00:00 GMT+0800 (China Standard Time)'],
  ['readMonthFirst (syslog)', 'Nov 5 08:00:00'],
  ['readYearLast', '05/11/2024 16:00'],
  ['readNow', 'now'],
  // the log layouts, tried after all of the above
  ['readLongFraction', '2024-11-05T08:00:00.123456789012Z'],
  ['readEndOfDay', '2024-11-05T24:00:00Z'],
  ['readDb2', '2005-06-03-15.42.50.675872'],
  ['readLogcat', '03-17 16:13:38.811'],
  ['readSixDigit', '081109 203615'],
  ['readUnpadded', '20171224-0:0:0:237'],
  ['readDottedYearless', '10.30 16:49:06'],
  ['readShortYear', '17/06/09 20:10:40'],
  ['readKlog', 'I1105 16:00:00.123456'],
  ['readZonePrefix', 'UTC: 2024-11-05 08:00:00'],
  ['readFullWidth', '２０２４－１１－０５'],
  ['readMinusSign', '\u22121730793600'],
  // layouts and counts added for the tools developers use
  ['readUnixDate (git, zone after the year)', 'Thu Mar 7 14:22:10 2024 -0800'],
  ['readUnixDate (day first)', 'Fri  8 Mar 14:22:10 GMT 2024'],
  ['readShortYearLast', '3/8/24, 2:22 PM'],
  [
    'readMonthFirst (spelled-out zone)',
    'Friday, March 8, 2024 at 2:22:10 PM Eastern Standard Time',
  ],
  ['other language (French)', 'ven. 08 mars 2024 14:22:10'],
  ['other language (Russian)', '8 марта 2024 г. в 14:22:10 GMT-8'],
  ['Korean', '2024년 03월 08일 (금) 오후 02시 22분 10초'],
  ['readNumber (FILETIME)', '133544101302500000'],
  ['readNumber (Excel serial)', '45359.5987297454'],
  ['readIds (KSUID)', '0ujtsYcgvSTl8PAuAdqWYSMnLOv'],
  ['readIsoWeek', '2025-W05-6'],
  ['readPython', 'datetime.datetime(2024, 3, 8, 14, 22, 10, 250000)'],
  // times of day, zone names in other languages, counts before 1970
  ['readTimeOfDay (offset)', '16:17:40.123-04:00'],
  ['readTimeOfDay (toTimeString)', '16:17:40 GMT-0500 (Eastern Standard Time)'],
  [
    'other language, zone name (German)',
    'Freitag, 8. März 2024 um 23:22:10 Mitteleuropäische Normalzeit',
  ],
  ['other language, zone name (Chinese)', '2024年3月9日星期六 日本标准时间 07:22:10'],
  ['readNumber (negative milliseconds)', '-14182939877'],
];

console.log('formats: median parse cost of one text of each format');
for (const [name, text] of SAMPLES) {
  if (!parse(text, OPTS)) throw new Error(`sample not read: ${text}`);
  report(
    name,
    medianMicros(() => parse(text, OPTS)),
    GOAL_US,
  );
}

// Texts without an offset of their own are placed on a zone's clock; that one step is most
// of their cost, so it is shown for reference.
const wall = { year: 2024, month: 11, day: 5, hour: 16, minute: 0, second: 0 };
report(
  '(of it: placing a wall time in Asia/Shanghai)',
  medianMicros(() => wallToEpochMs(wall, 'Asia/Shanghai')),
);

// Worst case: each hostile text timed alone, best of three runs to shed scheduling noise.
// A block of log lines whose date-times carry no zone: every one is placed on the zone's clock
// (three zone questions each) only to be counted, the dearest text found by hand.
const denseLog = Array.from(
  { length: 100 },
  (_, i) => `2024-11-05 08:${10 + (i >> 1)}:${10 + (i % 50)}`,
)
  .join(' ')
  .slice(0, 2000);
// A block of real log lines of many layouts, each found, counted and the first one read.
const LOG_LINES = [
  'Jun 15 12:13:20 combo sshd[23416]: authentication failure; logname= uid=0 euid=0 tty=NODEVssh',
  '[Sun Dec 04 04:53:16 2005] [error] mod_jk child workerEnv in error state 6',
  '081109 203615 148 INFO dfs.DataNode$PacketResponder: Received block blk_-1608999687919862906',
  '03-17 16:13:38.811  1702  2395 D WindowManager: printFreezingDisplayLogs',
  '- 1117838570 2005.06.03 R02-M1-N0-C:J12-U11 2005-06-03-15.42.50.675872 RAS KERNEL INFO',
  '20171224-0:0:0:237|Step_LSC|30002312|onStandStepChanged 3579',
  '[10.30 16:49:06] chrome.exe - proxy.cse.cuhk.edu.hk:5070 open through proxy HTTPS',
  '17/06/09 20:10:40 INFO executor.CoarseGrainedExecutorBackend: Registered signal handlers',
  '2024/11/05 08:00:00 [error] 1234#0: *1 open() "/usr/share/nginx/html/x" failed',
  'I1105 16:00:00.123456    1234 main.go:42] Starting kubelet',
  '2024-11-05 08:00:00,123 - INFO - worker 3 finished job 1730793600123 in 37 ms',
];
const logBlock = Array.from({ length: 40 }, (_, i) => LOG_LINES[i % LOG_LINES.length])
  .join(' ')
  .slice(0, 2000);
report(
  `log block of ${logBlock.length} units, many layouts`,
  medianMicros(() => parse(logBlock, OPTS), 11),
  WORST_GOAL_MS * 1000,
);

const hostile = [
  denseLog,
  logBlock,
  ...handMadeLogs(160),
  ...handMadeLogs(2000),
  ...fc.sample(adversarialLogs(2000), { seed: 44, numRuns: 500 }),
  ...handMade(160),
  ...handMade(2000),
  ...fc.sample(adversarial(160), { seed: 42, numRuns: 1500 }),
  ...fc.sample(adversarial(2000), { seed: 43, numRuns: 1500 }),
];
let worst = { ms: 0, text: '' };
for (const text of hostile) {
  let best = Infinity;
  for (let r = 0; r < 3; r++) {
    const t0 = performance.now();
    parse(text, OPTS);
    best = Math.min(best, performance.now() - t0);
  }
  if (best > worst.ms) worst = { ms: best, text };
}
const shown = JSON.stringify(worst.text.length > 60 ? `${worst.text.slice(0, 60)}…` : worst.text);
console.log(
  `formats: slowest parse of ${hostile.length} hostile texts: ${worst.ms.toFixed(3)} ms   goal < ${WORST_GOAL_MS} ms  ${worst.ms < WORST_GOAL_MS ? 'met' : 'MISSED'}`,
);
console.log(`  slowest text (${worst.text.length} code units): ${shown}`);
