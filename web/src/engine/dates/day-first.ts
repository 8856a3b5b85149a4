// Day before the month name: RFC 2822 mail dates, web-server log dates and English prose.
// A two-digit year is never the hour of a clock time ("8 Mar 14:22:10").
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { addNote, expandYear, makeFields, monthNum } from './fields.ts';
import { MON, TIME_PARTS, WD, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

export const DAY_FIRST = new RegExp(
  `^(?:${WD}\\s*,?\\s*)?(\\d{1,2})(?:st|nd|rd|th)?[\\s\\-/]+${MON}[\\s\\-/,]+(\\d{4}|\\d{2}(?!:\\d))(?:(?:\\s+at\\s+|\\s*,\\s*|\\s+|:|t)${TIME_PARTS})?(.*)$`,
  'i',
);
const COMMON_LOG = /^\d{1,2}\/[a-z]{3}\/\d{4}:/i;
const RFC_2822 = /^[a-z]{3},/i;

export const readDayFirst: Recogniser = (text, opts) => {
  const m = DAY_FIRST.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[9] ?? '', opts);
  if (!tail) return undefined;
  const digits = m[3] ?? '';
  const year = expandYear(digits);
  const fields = makeFields(year, monthNum(m[2] ?? ''), Number(m[1]), timeParts(m, 4));
  if (digits.length === 2) addNote(fields, `Two-digit year read as ${year}`);
  const label = COMMON_LOG.test(text)
    ? 'Common Log Format'
    : RFC_2822.test(text)
      ? 'RFC 2822'
      : 'Day Month Year';
  const c = dateCandidate(fields, tail, opts, { label });
  return c && { candidates: [c], primary: 0 };
};
