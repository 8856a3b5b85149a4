// Cost of one parse call for the texts a selection typically holds.
import { parse } from '../src/engine/index.ts';
import type { ParseOptions } from '../src/engine/index.ts';
import { medianMicros, report, warmUp } from './measure.ts';

const OPTS: ParseOptions = { zone: 'America/New_York', now: 1_730_793_600_000 };

const logLine = (
  '2024-11-05T08:00:00.123Z INFO [worker-3] request completed method=GET path=/api/v1/items ' +
  'status=200 bytes=5120 duration_ms=37 ts=1730793600 '
).padEnd(150, 'x');
const words = 'the quick brown fox jumps over the lazy dog; id=a1b2c3 retry=3 size=4096 ';
const longLine = (
  words.repeat(Math.ceil(2000 / words.length)).slice(0, 1989) + ' 1730793600'
).slice(0, 2000);

const cases: [string, string, number | undefined][] = [
  ['bare 10 digits (s)', '1730793600', 10],
  ['bare 13 digits (ms)', '1730793600123', 10],
  ['bare 16 digits (us)', '1730793600123456', 10],
  ['bare 19 digits (ns)', '1730793600123456789', 10],
  ['bare seconds with fraction', '1730793600.123456', 10],
  ['key=value line', 'created_at=1730793600', undefined],
  ['JSON member', '"created_at": 1730793600,', undefined],
  [`log line (${logLine.length} units)`, logLine, undefined],
  [`long line, timestamp at end (${longLine.length})`, longLine, 300],
  ['text with no timestamp (40 units)', 'nothing to see here, move along please!!', undefined],
];

console.log('parse: median cost of one call');
warmUp(
  cases.map(
    ([, text]) =>
      () =>
        parse(text, OPTS),
  ),
);
for (const [name, text, goal] of cases) {
  if (!parse(text, OPTS) && goal !== undefined) console.log(`  (${name} gave no reading)`);
  report(
    name,
    medianMicros(() => parse(text, OPTS)),
    goal,
  );
}
report(
  'bare 10 digits, zone left to the computer',
  medianMicros(() => parse('1730793600', { now: OPTS.now })),
);
