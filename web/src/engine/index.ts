// The engine's public entry: every operation other code uses is exported from here.
export type * from './types.ts';
export * from './constants.ts';
export * from './zone.ts';
export * from './normalize.ts';
export * from './number.ts';
export * from './formats.ts';
export * from './log-formats.ts';
export * from './parse.ts';
export * from './format.ts';
export { ABBR, type AbbrReading } from './abbr.ts';
export { parseZoneTail, type ZoneTail } from './zone-tail.ts';
export { fmtIds } from './ids.ts';
export {
  MONTHS,
  monthNum,
  makeFields,
  expandYear,
  type DateFields,
  type TimeParts,
} from './dates/fields.ts';
export { MON, WD, TIME } from './dates/fragments.ts';
export { dateCandidate, type DateMeta } from './dates/candidate.ts';
export { compactDate } from './dates/compact.ts';
export { fromChinese } from './dates/chinese.ts';
export { fmtYmd } from './dates/ymd.ts';
export { fmtIsoBasic } from './dates/iso-basic.ts';
export { fmtUnixDate } from './dates/unix-date.ts';
export { fmtDayFirst } from './dates/day-first.ts';
export { fmtMonthFirst } from './dates/month-first.ts';
export { fmtYearLast } from './dates/year-last.ts';
export { fmtNow } from './dates/now.ts';
export * from './zone-search.ts';
