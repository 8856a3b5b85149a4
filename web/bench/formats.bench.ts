// Cost of reading one representative text of each format through parse, and the slowest
// hostile text found. Goals: under 20 µs per whole-text reading, under 2 ms for any input.
import fc from 'fast-check';
import { parse } from '../src/engine/parse.ts';
import { wallToEpochMs } from '../src/engine/zone.ts';
import type { ParseOptions } from '../src/engine/types.ts';
import { adversarial, handMade } from '../test/adversarial.ts';
import { medianMicros, report } from './measure.ts';

const OPTS: ParseOptions = { zone: 'Asia/Shanghai', now: 1_730_793_600_000, dateOrder: 'MDY' };
const GOAL_US = 20;
const WORST_GOAL_MS = 2;

const SAMPLES: [string, string][] = [
  ['fmtNumber (epoch)', '1730793600'],
  ['fmtNumber (compact date)', '20241105080000'],
  ['fmtIds (ObjectId)', 'ObjectId("507f1f77bcf86cd799439011")'],
  ['fmtIds (UUID v7)', '0192fb56-7400-7000-8000-000000000000'],
  ['fmtIds (ULID)', '01JBXNCX000000000000000000'],
  ['fmtYmd (ISO 8601)', '2024-11-05T08:00:00.123+08:00[Asia/Shanghai]'],
  ['fmtYmd (Chinese date)', '2024年11月5日 下午4点 北京时间'],
  ['fmtIsoBasic', '20241105T080000Z'],
  ['fmtUnixDate', 'Tue Nov 5 08:00:00 UTC 2024'],
  ['fmtDayFirst (RFC 2822)', 'Tue, 05 Nov 2024 08:00:00 GMT'],
  ['fmtMonthFirst (JS Date)', 'Tue Nov 05 2024 16:00:00 GMT+0800 (China Standard Time)'],
  ['fmtMonthFirst (syslog)', 'Nov 5 08:00:00'],
  ['fmtYearLast', '05/11/2024 16:00'],
  ['fmtNow', 'now'],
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
const hostile = [
  denseLog,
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
