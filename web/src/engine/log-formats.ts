// Layouts that real logs use beyond the ordinary ones. They are tried after every ordinary
// reader, so a text that one of those reads is read exactly as before.
import type { Recogniser } from './types.ts';
import { FORMATS } from './formats.ts';
import { readNow } from './dates/now.ts';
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

/** What a reader's text must begin with: a digit, a letter, a digit or a sign, the minus sign. */
type Lead = 'digit' | 'letter' | 'number' | 'minus' | 'any';

// Each log layout with what its text begins with (its pattern is anchored at the start).
const LOG_LAYOUTS: readonly (readonly [Recogniser, Lead])[] = [
  [readLongFraction, 'digit'],
  [readEndOfDay, 'digit'],
  [readDb2, 'digit'],
  [readLogcat, 'digit'],
  [readSixDigit, 'digit'],
  [readUnpadded, 'digit'],
  [readDottedYearless, 'digit'],
  [readShortYear, 'digit'],
  [readShortYearLast, 'digit'],
  [readKlog, 'letter'],
  [readIsoOrdinal, 'digit'],
  [readIsoWeek, 'digit'],
  [readPython, 'letter'],
  [readZonePrefix, 'letter'],
  [readFullWidth, 'any'],
  [readMinusSign, 'minus'],
];

export const LOG_FORMATS: readonly Recogniser[] = LOG_LAYOUTS.map(([r]) => r);

/** Every whole-text reader, in the order the driver tries them. */
export const READERS: readonly Recogniser[] = [...FORMATS, ...LOG_FORMATS];

// Which readers can take a text, by its first character, so that a text that begins with a
// letter is not asked of a reader that needs a digit there, and the other way round; the order
// of the rest is kept. The ordinary readers not named here can begin either way.
const LEADS = new Map<Recogniser, Lead>([
  [readNumber, 'number'],
  [readYmd, 'digit'],
  [readIsoBasic, 'digit'],
  [readMonthFirst, 'letter'],
  [readYearLast, 'digit'],
  [readNow, 'letter'],
  ...LOG_LAYOUTS,
]);
const lead = (r: Recogniser): Lead => LEADS.get(r) ?? 'any';
const AFTER_DIGIT = READERS.filter((r) => ['digit', 'number', 'any'].includes(lead(r)));
const AFTER_LETTER = READERS.filter((r) => ['letter', 'any'].includes(lead(r)));

/** The readers that can take a text beginning with the given character, in their order. */
export function readersFor(first: number): readonly Recogniser[] {
  if (first >= 0x30 && first <= 0x39) return AFTER_DIGIT;
  // Letters beyond ASCII (Chinese 现在, the full-width forms) may lead anything.
  if (first < 0x80 && (first | 0x20) >= 0x61 && (first | 0x20) <= 0x7a) return AFTER_LETTER;
  return READERS;
}
