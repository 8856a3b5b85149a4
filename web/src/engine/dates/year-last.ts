// Numeric dates with the year last. 05/11/2024 is 11 May to some readers and 5 November to
// others, so both readings are offered and the user's date order picks the primary one. The
// same holds for a two-digit year ("3/8/24, 2:22 PM", Intl's short style), taken only with a
// time: without one, 3/8/24 is as likely a fraction, a version or a ratio.
import type { Candidate, Fragment, Recogniser, ResolvedOptions, WallFields } from '../types.ts';
import { parseZoneTail, type ZoneTail } from '../zone-tail.ts';
import { addNote, expandYear, makeFields, type TimeParts } from './fields.ts';
import { TIME_PARTS, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

export const YEAR_LAST = new RegExp(
  `^(\\d{1,2})([/.\\-])(\\d{1,2})\\2(\\d{4})(?:(?:\\s+|\\s*,\\s*|t)${TIME_PARTS})?(.*)$`,
  'i',
);
// With dots only as German-speaking locales write it, padded and with a comma before the time:
// "1.10.30 16:49" is more often a version number and a time than a date.
export const SHORT_YEAR_LAST = new RegExp(
  `^(?:(\\d{1,2})([/\\-])(\\d{1,2})\\2(\\d{2})(?:\\s+|\\s*,\\s*)|(\\d{2})(\\.)(\\d{2})\\.(\\d{2}),\\s*)${TIME_PARTS}(.*)$`,
  'i',
);

interface Orders {
  mdy: { id: 'mdy'; short: string; label: string };
  dmy: { id: 'dmy'; short: string; label: string };
}
const FOUR: Orders = {
  mdy: { id: 'mdy', short: 'MM/DD', label: 'MM/DD/YYYY' },
  dmy: { id: 'dmy', short: 'DD/MM', label: 'DD/MM/YYYY' },
};
const TWO: Orders = {
  mdy: { id: 'mdy', short: 'MM/DD', label: 'MM/DD/YY' },
  dmy: { id: 'dmy', short: 'DD/MM', label: 'DD/MM/YY' },
};

/** One order's reading of a year-last date: month and day as that order takes them. */
function reading(
  month: number,
  day: number,
  digits: string,
  time: TimeParts,
  tail: Readonly<ZoneTail>,
  opts: ResolvedOptions,
  meta: Orders['mdy'] | Orders['dmy'],
): Candidate | undefined {
  const year = expandYear(digits);
  const f: WallFields | undefined = makeFields(year, month, day, time);
  if (digits.length === 2) addNote(f, `Two-digit year read as ${year}`);
  return dateCandidate(f, tail, opts, meta);
}

function alone(c: Candidate | undefined): Fragment | undefined {
  return c && { candidates: [c], primary: 0 };
}

/** Both readings of a year-last date the numbers allow, the user's order first in rank. */
function readBoth(
  m: readonly (string | undefined)[],
  time: TimeParts,
  rest: string,
  opts: ResolvedOptions,
  orders: Orders,
): Fragment | undefined {
  const tail = parseZoneTail(rest, opts);
  if (!tail) return undefined;
  const a = Number(m[1]);
  const b = Number(m[3]);
  const digits = m[4] ?? '';

  if (m[2] === '.' || a > 12) return alone(reading(b, a, digits, time, tail, opts, orders.dmy));
  if (b > 12) return alone(reading(a, b, digits, time, tail, opts, orders.mdy));
  const mdy = reading(a, b, digits, time, tail, opts, orders.mdy);
  const dmy = reading(b, a, digits, time, tail, opts, orders.dmy);
  const both = mdy && dmy ? [mdy, dmy] : undefined;
  if (!both || a === b) return alone(mdy ?? dmy);

  const primary = opts.dateOrder === 'DMY' ? 1 : 0;
  const other = both[1 - primary];
  both[primary]?.notes.push(`Could be ${other?.label} too — switch above`);
  return { candidates: both, primary };
}

export const readYearLast: Recogniser = (text, opts) => {
  const m = YEAR_LAST.exec(text);
  return m ? readBoth(m, timeParts(m, 5), m[10] ?? '', opts, FOUR) : undefined;
};

export const readShortYearLast: Recogniser = (text, opts) => {
  const m = SHORT_YEAR_LAST.exec(text);
  if (!m) return undefined;
  // The dotted form's captures follow the other's; brought to the same places.
  const dotted = m[1] === undefined;
  const parts = dotted ? [m[0], m[5], m[6], m[7], m[8]] : [m[0], m[1], m[2], m[3], m[4]];
  return readBoth(parts, timeParts(m, 9), m[14] ?? '', opts, TWO);
};
