// The recognisers in the order they are tried on the whole text; the first that reads it wins.
import type { Recogniser } from './types.ts';
import { readNumber } from './number.ts';
import { readIds } from './ids.ts';
import { readYmd } from './dates/ymd.ts';
import { readIsoBasic } from './dates/iso-basic.ts';
import { readUnixDate } from './dates/unix-date.ts';
import { readDayFirst } from './dates/day-first.ts';
import { readMonthFirst } from './dates/month-first.ts';
import { readYearLast } from './dates/year-last.ts';
import { readNow } from './dates/now.ts';

export const FORMATS: readonly Recogniser[] = [
  readNumber,
  readIds,
  readYmd,
  readIsoBasic,
  readUnixDate,
  readDayFirst,
  readMonthFirst,
  readYearLast,
  readNow,
];
