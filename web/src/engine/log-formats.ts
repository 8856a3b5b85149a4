// Layouts that real logs use beyond the ordinary ones. They are tried after every ordinary
// reader, so a text that one of those reads is read exactly as before.
import type { Recogniser } from './types.ts';
import { FORMATS } from './formats.ts';
import { fmtLongFraction } from './dates/long-fraction.ts';
import { fmtEndOfDay } from './dates/end-of-day.ts';
import { fmtDb2 } from './dates/db2.ts';
import { fmtLogcat } from './dates/logcat.ts';
import { fmtSixDigit } from './dates/six-digit.ts';
import { fmtUnpadded } from './dates/unpadded.ts';
import { fmtDottedYearless } from './dates/dotted-yearless.ts';
import { fmtShortYear } from './dates/short-year.ts';
import { fmtKlog } from './dates/klog.ts';
import { fmtFullWidth, fmtMinusSign, fmtZonePrefix } from './rewrites.ts';

export const LOG_FORMATS: readonly Recogniser[] = [
  fmtLongFraction,
  fmtEndOfDay,
  fmtDb2,
  fmtLogcat,
  fmtSixDigit,
  fmtUnpadded,
  fmtDottedYearless,
  fmtShortYear,
  fmtKlog,
  fmtZonePrefix,
  fmtFullWidth,
  fmtMinusSign,
];

/** Every whole-text reader, in the order the driver tries them. */
export const READERS: readonly Recogniser[] = [...FORMATS, ...LOG_FORMATS];
