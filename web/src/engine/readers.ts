// Every whole-text reader, one row each, in the order the driver tries them: the ordinary
// layouts first, then the layouts real logs use, then the texts that read once a detail is
// written the usual way, and last the times of day without a date. A text that an earlier
// reader takes is never shown to a later one, so a row added at the end changes no earlier
// reading.
import { isDigit, isLetter, isSpace, key3 } from './chars.ts';
import type { Fragment, Recogniser, ResolvedOptions } from './types.ts';
import { readNumber } from './number.ts';
import { readIds } from './ids.ts';
import { readYmd } from './dates/ymd.ts';
import { readIsoBasic } from './dates/iso-basic.ts';
import { readUnixDate } from './dates/unix-date.ts';
import { readDayFirst } from './dates/day-first.ts';
import { readMonthFirst } from './dates/month-first.ts';
import { readShortYearLast, readYearLast } from './dates/year-last.ts';
import { readNow } from './dates/now.ts';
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
import { readTimeOfDay } from './dates/time-of-day.ts';
import { fullWidthToAscii, minusToHyphen, zoneMovedBehind } from './rewrites.ts';
import { MONTHS, WEEKDAYS } from './dates/fields.ts';

/**
 * How a text begins: the length of its leading run of ASCII digits and the code of the
 * character after that run (NaN at the end of the text).
 */
export interface TextStart {
  digits: number;
  after: number;
}

/**
 * What a reader's pattern demands of the start of the text, so that a reader whose pattern
 * cannot match is not asked at all (each pattern is anchored at the start). Every test here is
 * implied by the reader's own pattern.
 */
export type Gate = (text: string, start: TextStart) => boolean;

/**
 * Whether a reader may take a text that begins with an ASCII digit ("digit"), only one that
 * does not ("other"), or either ("any"): a text is shown only the rows that may take it.
 */
export type Lead = 'digit' | 'other' | 'any';

/**
 * Which list a reader belongs to: the ordinary layouts, the layouts of real logs, the
 * rewrites of ordinary texts, and times of day.
 */
export type Family = 'ordinary' | 'log' | 'rewrite' | 'time';

export interface ReaderRow {
  readonly read: Recogniser;
  readonly gate: Gate;
  readonly lead: Lead;
  readonly family: Family;
}

const lower = (c: number): number => c | 0x20;

const NAME_KEYS = new Set([...MONTHS, ...WEEKDAYS].map((w) => key3(w)));
/** A month or weekday name leads the text, as every English date layout with names begins. */
const named = (text: string): boolean => NAME_KEYS.has(key3(text));
function oneOf(c: number, chars: string): boolean {
  for (let i = 0; i < chars.length; i++) if (chars.charCodeAt(i) === c) return true;
  return false;
}

const ANY: Gate = () => true;

/** The ordinary readers of a text that a rewrite made, tried as the driver tries them. */
function readOrdinary(text: string | undefined, opts: ResolvedOptions): Fragment | undefined {
  if (text === undefined) return undefined;
  for (const row of ORDINARY) {
    const f = row.read(text, opts);
    if (f && f.candidates.length > 0) return f;
  }
  return undefined;
}

/** "UTC: 2024-11-05 08:00:00": the zone named first is the date's zone. */
export const readZonePrefix: Recogniser = (text, opts) => readOrdinary(zoneMovedBehind(text), opts);
/** "２０２４－１１－０５": full-width forms of ASCII characters. */
export const readFullWidth: Recogniser = (text, opts) => readOrdinary(fullWidthToAscii(text), opts);
/** "−1730793600": a negative epoch written with the minus sign U+2212. */
export const readMinusSign: Recogniser = (text, opts) => readOrdinary(minusToHyphen(text), opts);

export const READERS: readonly ReaderRow[] = [
  {
    read: readNumber,
    // a sign or digits, then a fraction, digit groups or the end
    gate: (t, s) => {
      if (s.digits > 0) return Number.isNaN(s.after) || oneOf(s.after, '.,_ ');
      const c = t.charCodeAt(0);
      return (c === 0x2b || c === 0x2d) && isDigit(t.charCodeAt(1));
    },
    lead: 'any',
    family: 'ordinary',
  },
  {
    read: readIds,
    // 24 hex digits (perhaps wrapped as in a shell: objectid( ... )), 26 or 27 letters and
    // digits, or a UUID's 36 characters with its first dash
    gate: (t) => {
      const n = t.length;
      // a wrapped ObjectId (objectid("…")) can be as long as a UUID
      if (n === 36 && t.charCodeAt(8) === 0x2d) return true;
      if (n === 24 || n === 26 || n === 27)
        return isLetter(t.charCodeAt(4)) || isDigit(t.charCodeAt(4));
      return n > 24 && (lower(t.charCodeAt(0)) === 0x6f || t.charCodeAt(n - 1) === 0x29);
    },
    lead: 'any',
    family: 'ordinary',
  },
  {
    read: readYmd,
    gate: (_, s) => s.digits === 4 && oneOf(s.after, '-/.'),
    lead: 'digit',
    family: 'ordinary',
  },
  {
    read: readIsoBasic,
    gate: (_, s) => s.digits === 8 && oneOf(s.after, 'tTzZ+-'),
    lead: 'digit',
    family: 'ordinary',
  },
  {
    read: readUnixDate,
    gate: (t, s) => (s.digits === 0 ? named(t) : s.digits <= 2 && isSpace(s.after)),
    lead: 'any',
    family: 'ordinary',
  },
  {
    read: readDayFirst,
    gate: (t, s) =>
      s.digits === 0
        ? named(t)
        : s.digits <= 2 && (isSpace(s.after) || oneOf(s.after, '-/sSnNrRtT')),
    lead: 'any',
    family: 'ordinary',
  },
  {
    read: readMonthFirst,
    gate: (t, s) => s.digits === 0 && named(t),
    lead: 'other',
    family: 'ordinary',
  },
  {
    read: readYearLast,
    gate: (_, s) => s.digits > 0 && s.digits <= 2 && oneOf(s.after, '/.-'),
    lead: 'digit',
    family: 'ordinary',
  },
  { read: readNow, gate: (_, s) => s.digits === 0, lead: 'other', family: 'ordinary' },
  {
    read: readLongFraction,
    gate: (_, s) =>
      (s.digits === 4 && s.after === 0x2d) || (s.digits === 8 && lower(s.after) === 0x74),
    lead: 'digit',
    family: 'log',
  },
  {
    read: readEndOfDay,
    gate: (_, s) => s.digits === 4 && s.after === 0x2d,
    lead: 'digit',
    family: 'log',
  },
  {
    read: readDb2,
    gate: (_, s) => s.digits === 4 && s.after === 0x2d,
    lead: 'digit',
    family: 'log',
  },
  {
    read: readLogcat,
    gate: (_, s) => s.digits === 2 && s.after === 0x2d,
    lead: 'digit',
    family: 'log',
  },
  {
    read: readSixDigit,
    gate: (_, s) => s.digits === 6 && isSpace(s.after),
    lead: 'digit',
    family: 'log',
  },
  {
    read: readUnpadded,
    gate: (_, s) => s.digits === 8 && s.after === 0x2d,
    lead: 'digit',
    family: 'log',
  },
  {
    read: readDottedYearless,
    gate: (_, s) => s.digits === 2 && s.after === 0x2e,
    lead: 'digit',
    family: 'log',
  },
  {
    read: readShortYear,
    gate: (_, s) => s.digits === 2 && s.after === 0x2f,
    lead: 'digit',
    family: 'log',
  },
  {
    read: readShortYearLast,
    gate: (_, s) => s.digits > 0 && s.digits <= 2 && oneOf(s.after, s.digits === 2 ? '/-.' : '/-'),
    lead: 'digit',
    family: 'log',
  },
  {
    read: readKlog,
    gate: (t, s) => s.digits === 0 && oneOf(t.charCodeAt(0), 'IWEF'),
    lead: 'other',
    family: 'log',
  },
  {
    read: readIsoOrdinal,
    gate: (_, s) => s.digits === 4 && s.after === 0x2d,
    lead: 'digit',
    family: 'log',
  },
  {
    read: readIsoWeek,
    gate: (_, s) => s.digits === 4 && oneOf(s.after, '-wW'),
    lead: 'digit',
    family: 'log',
  },
  { read: readPython, gate: (t) => t.charCodeAt(0) === 0x64, lead: 'other', family: 'log' },
  {
    read: readZonePrefix,
    gate: (t) => oneOf(lower(t.charCodeAt(0)), 'ug'),
    lead: 'other',
    family: 'rewrite',
  },
  { read: readFullWidth, gate: ANY, lead: 'any', family: 'rewrite' },
  {
    read: readMinusSign,
    gate: (t) => t.charCodeAt(0) === 0x2212,
    lead: 'other',
    family: 'rewrite',
  },
  {
    read: readTimeOfDay,
    gate: (_, s) => s.digits > 0 && s.digits <= 2 && s.after === 0x3a,
    lead: 'digit',
    family: 'time',
  },
];

const ORDINARY = READERS.filter((r) => r.family === 'ordinary');

/** The ordinary layouts in the order they are tried. */
export const FORMATS: readonly Recogniser[] = ORDINARY.map((r) => r.read);
/** The layouts that real logs use beyond the ordinary ones, in the order they are tried. */
export const LOG_LAYOUTS: readonly Recogniser[] = READERS.filter((r) => r.family === 'log').map(
  (r) => r.read,
);

/** The rows that may take a text beginning with a digit. */
export const DIGIT_LEAD_READERS = READERS.filter((r) => r.lead !== 'other');
/** The rows that may take a text beginning with anything else. */
export const OTHER_LEAD_READERS = READERS.filter((r) => r.lead !== 'digit');

/** How the text begins (see TextStart). */
export function textStart(text: string): TextStart {
  let n = 0;
  while (n < text.length && isDigit(text.charCodeAt(n))) n++;
  return { digits: n, after: n < text.length ? text.charCodeAt(n) : NaN };
}
