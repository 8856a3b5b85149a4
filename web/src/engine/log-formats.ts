// Layouts that real logs use beyond the ordinary ones. They are tried after every ordinary
// reader, so a text that one of those reads is read exactly as before.
import type { Recogniser } from './types.ts';
import { FORMATS } from './formats.ts';
import { readLongFraction } from './dates/long-fraction.ts';
import { readEndOfDay } from './dates/end-of-day.ts';
import { readDb2 } from './dates/db2.ts';
import { readLogcat } from './dates/logcat.ts';
import { readSixDigit } from './dates/six-digit.ts';
import { readUnpadded } from './dates/unpadded.ts';
import { readDottedYearless } from './dates/dotted-yearless.ts';
import { readShortYear } from './dates/short-year.ts';
import { readShortYearLast } from './dates/year-last.ts';
import { readKlog } from './dates/klog.ts';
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
  readZonePrefix,
  readFullWidth,
  readMinusSign,
];

/** Every whole-text reader, in the order the driver tries them. */
export const READERS: readonly Recogniser[] = [...FORMATS, ...LOG_FORMATS];
