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

export const LOG_FORMATS: readonly Recogniser[] = [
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

/** Every whole-text reader, in the order the driver tries them. */
export const READERS: readonly Recogniser[] = [...FORMATS, ...LOG_FORMATS];

// Which readers can take a text, by its first character. Each reader's pattern is anchored at
// the start, so one that needs a digit there is not asked about a text that begins with a
// letter, and the other way round; the order of the rest is kept.
const DIGIT_LED = new Set<Recogniser>([
  readYmd,
  readIsoOrdinal,
  readIsoWeek,
  readIsoBasic,
  readYearLast,
  readLongFraction,
  readEndOfDay,
  readDb2,
  readLogcat,
  readSixDigit,
  readUnpadded,
  readDottedYearless,
  readShortYear,
  readShortYearLast,
]);
const LETTER_LED = new Set<Recogniser>([
  readMonthFirst,
  readNow,
  readKlog,
  readPython,
  readZonePrefix,
]);
const SIGN_OR_DIGIT_LED = new Set<Recogniser>([readNumber]);
const MINUS_LED = new Set<Recogniser>([readMinusSign]);

const AFTER_DIGIT = READERS.filter((r) => !LETTER_LED.has(r) && !MINUS_LED.has(r));
const AFTER_LETTER = READERS.filter(
  (r) => !DIGIT_LED.has(r) && !SIGN_OR_DIGIT_LED.has(r) && !MINUS_LED.has(r),
);

/** The readers that can take a text beginning with the given character, in their order. */
export function readersFor(first: number): readonly Recogniser[] {
  if (first >= 0x30 && first <= 0x39) return AFTER_DIGIT;
  if (((first | 0x20) >= 0x61 && (first | 0x20) <= 0x7a) || first > 0x7f) {
    // Letters beyond ASCII: Chinese 现在, and the full-width forms, which lead with no digit.
    return first > 0x7f ? READERS : AFTER_LETTER;
  }
  return READERS;
}
