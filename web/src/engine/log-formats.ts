// Layouts that real logs use beyond the ordinary ones. They are tried after every ordinary
// reader, so a text that one of those reads is read exactly as before.
import { isDigit, isSpace } from './chars.ts';
import type { Recogniser } from './types.ts';
import { FORMATS } from './formats.ts';
import { readNow } from './dates/now.ts';
import { readIds } from './ids.ts';
import { readUnixDate } from './dates/unix-date.ts';
import { readDayFirst } from './dates/day-first.ts';
import { readMonthFirst } from './dates/month-first.ts';
import { readShortYearLast, readYearLast } from './dates/year-last.ts';
import { readIsoBasic } from './dates/iso-basic.ts';
import { readYmd } from './dates/ymd.ts';
import { readNumber } from './number.ts';
import { readLongFraction } from './dates/long-fraction.ts';
import { readEndOfDay } from './dates/end-of-day.ts';
import { readDb2 } from './dates/db2.ts';
import { readLogcat } from './dates/logcat.ts';
import { readSixDigit } from './dates/six-digit.ts';
import { readUnpadded } from './dates/unpadded.ts';
import { readDottedYearless } from './dates/dotted-yearless.ts';
import { readShortYear } from './dates/short-year.ts';
import { readKlog } from './dates/klog.ts';
import { readIsoOrdinal, readIsoWeek } from './dates/iso-week.ts';
import { readPython } from './dates/python.ts';
import { readFullWidth, readMinusSign, readZonePrefix } from './rewrites.ts';
import { MONTHS, WEEKDAYS } from './dates/fields.ts';

// The log layouts in the order they are tried.
const LOG_LAYOUTS: readonly Recogniser[] = [
  readLongFraction,
  readEndOfDay,
  readDb2,
  readLogcat,
  readSixDigit,
  readUnpadded,
  readDottedYearless,
  readShortYear,
  readShortYearLast,
  readKlog,
  readIsoOrdinal,
  readIsoWeek,
  readPython,
  readZonePrefix,
  readFullWidth,
  readMinusSign,
];

export const LOG_FORMATS: readonly Recogniser[] = LOG_LAYOUTS;

/** Every whole-text reader, in the order the driver tries them. */
export const READERS: readonly Recogniser[] = [...FORMATS, ...LOG_FORMATS];

/**
 * How a text begins: the length of its leading run of ASCII digits, the code of the character
 * after that run (NaN at the end of the text), and, for a text that begins with a letter, its
 * first three characters case-folded into one number.
 */
interface Lead {
  digits: number;
  after: number;
}

/**
 * What a reader's pattern demands of the start of the text, so that a reader whose pattern
 * cannot match is not asked at all (each pattern is anchored at the start). Every test here is
 * implied by the reader's own pattern; the readers keep their order.
 */
type Gate = (text: string, lead: Lead) => boolean;

const isLetter = (c: number): boolean => c < 0x80 && (c | 0x20) >= 0x61 && (c | 0x20) <= 0x7a;
const lower = (c: number): number => c | 0x20;

/** Three letters as one number, case folded; -1 when any is not an ASCII letter. */
function key3(text: string): number {
  let k = 0;
  for (let i = 0; i < 3; i++) {
    const c = text.charCodeAt(i);
    if (!isLetter(c)) return -1;
    k = (k << 8) | lower(c);
  }
  return k;
}

const NAME_KEYS = new Set(
  [...MONTHS, ...WEEKDAYS].map(
    (w) => (w.charCodeAt(0) << 16) | (w.charCodeAt(1) << 8) | w.charCodeAt(2),
  ),
);
/** A month or weekday name leads the text, as every English date layout with names begins. */
const named = (text: string): boolean => NAME_KEYS.has(key3(text));
function oneOf(c: number, chars: string): boolean {
  for (let i = 0; i < chars.length; i++) if (chars.charCodeAt(i) === c) return true;
  return false;
}

const ANY: Gate = () => true;
const GATES = new Map<Recogniser, Gate>([
  // a sign or digits, then a fraction, digit groups or the end
  [
    readNumber,
    (t, l) => {
      if (l.digits > 0) return Number.isNaN(l.after) || oneOf(l.after, '.,_ ');
      const c = t.charCodeAt(0);
      return (c === 0x2b || c === 0x2d) && t.charCodeAt(1) >= 0x30 && t.charCodeAt(1) <= 0x39;
    },
  ],
  // 24 hex digits (perhaps wrapped as in a shell: objectid( ... )), 26 or 27 letters and
  // digits, or a UUID's 36 characters with its first dash
  [
    readIds,
    (t) => {
      const n = t.length;
      // a wrapped ObjectId (objectid("…")) can be as long as a UUID
      if (n === 36 && t.charCodeAt(8) === 0x2d) return true;
      if (n === 24 || n === 26 || n === 27)
        return isLetter(t.charCodeAt(4)) || isDigit(t.charCodeAt(4));
      return n > 24 && (lower(t.charCodeAt(0)) === 0x6f || t.charCodeAt(n - 1) === 0x29);
    },
  ],
  [readYmd, (_, l) => l.digits === 4 && oneOf(l.after, '-/.')],
  [readIsoBasic, (_, l) => l.digits === 8 && oneOf(l.after, 'tTzZ+-')],
  [readUnixDate, (t, l) => (l.digits === 0 ? named(t) : l.digits <= 2 && isSpace(l.after))],
  [
    readDayFirst,
    (t, l) =>
      l.digits === 0
        ? named(t)
        : l.digits <= 2 && (isSpace(l.after) || oneOf(l.after, '-/sSnNrRtT')),
  ],
  [readMonthFirst, (t, l) => l.digits === 0 && named(t)],
  [readYearLast, (_, l) => l.digits > 0 && l.digits <= 2 && oneOf(l.after, '/.-')],
  [readNow, (_, l) => l.digits === 0],
  [
    readLongFraction,
    (_, l) => (l.digits === 4 && l.after === 0x2d) || (l.digits === 8 && lower(l.after) === 0x74),
  ],
  [readEndOfDay, (_, l) => l.digits === 4 && l.after === 0x2d],
  [readDb2, (_, l) => l.digits === 4 && l.after === 0x2d],
  [readLogcat, (_, l) => l.digits === 2 && l.after === 0x2d],
  [readSixDigit, (_, l) => l.digits === 6 && isSpace(l.after)],
  [readUnpadded, (_, l) => l.digits === 8 && l.after === 0x2d],
  [readDottedYearless, (_, l) => l.digits === 2 && l.after === 0x2e],
  [readShortYear, (_, l) => l.digits === 2 && l.after === 0x2f],
  [
    readShortYearLast,
    (_, l) => l.digits > 0 && l.digits <= 2 && oneOf(l.after, l.digits === 2 ? '/-.' : '/-'),
  ],
  [readKlog, (t, l) => l.digits === 0 && oneOf(t.charCodeAt(0), 'IWEF')],
  [readIsoOrdinal, (_, l) => l.digits === 4 && l.after === 0x2d],
  [readIsoWeek, (_, l) => l.digits === 4 && oneOf(l.after, '-wW')],
  [readPython, (t) => t.charCodeAt(0) === 0x64],
  [readZonePrefix, (t) => oneOf(lower(t.charCodeAt(0)), 'ug')],
  [readMinusSign, (t) => t.charCodeAt(0) === 0x2212],
]);

/** Every whole-text reader in its order, each with what its text must begin with. */
export const GATED: readonly (readonly [Recogniser, Gate])[] = READERS.map((r) => [
  r,
  GATES.get(r) ?? ANY,
]);

// Readers whose gate passes only a text that begins with digits, and those whose gate passes
// only one that does not: a text is shown only the gates that may pass it.
const DIGITS_FIRST = new Set<Recogniser>([
  ...[readYmd, readIsoBasic, readYearLast, readLongFraction, readEndOfDay, readDb2, readLogcat],
  ...[readSixDigit, readUnpadded, readDottedYearless, readShortYear, readShortYearLast],
  ...[readIsoOrdinal, readIsoWeek],
]);
const NO_DIGITS_FIRST = new Set<Recogniser>([
  ...[readMonthFirst, readNow, readKlog, readPython, readZonePrefix, readMinusSign],
]);

/** GATED for a text that begins with a digit. */
export const GATED_DIGIT_LEAD = GATED.filter(([r]) => !NO_DIGITS_FIRST.has(r));
/** GATED for a text that does not. */
export const GATED_OTHER_LEAD = GATED.filter(([r]) => !DIGITS_FIRST.has(r));

/** How the text begins (see Lead). */
export function leadOf(text: string): Lead {
  let n = 0;
  while (n < text.length && isDigit(text.charCodeAt(n))) n++;
  return { digits: n, after: n < text.length ? text.charCodeAt(n) : NaN };
}
