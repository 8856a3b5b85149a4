// The recognisers in the order they are tried on the whole text; the first that reads it wins.
import type { Recogniser } from './types.ts';
import { fmtNumber } from './number.ts';
import { fmtIds } from './ids.ts';
import { fmtYmd } from './dates/ymd.ts';
import { fmtIsoBasic } from './dates/iso-basic.ts';
import { fmtUnixDate } from './dates/unix-date.ts';
import { fmtDayFirst } from './dates/day-first.ts';
import { fmtMonthFirst } from './dates/month-first.ts';
import { fmtYearLast } from './dates/year-last.ts';
import { fmtNow } from './dates/now.ts';

export const FORMATS: readonly Recogniser[] = [
  fmtNumber,
  fmtIds,
  fmtYmd,
  fmtIsoBasic,
  fmtUnixDate,
  fmtDayFirst,
  fmtMonthFirst,
  fmtYearLast,
  fmtNow,
];
