// Month name before the day: English prose, a browser console's date text, and syslog stamps,
// which carry no year at all.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields, monthNum } from './fields.ts';
import { MON, TIME_PARTS, WD, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';
import { yearless } from './yearless.ts';

export const MONTH_FIRST = new RegExp(
  `^(?:${WD}\\s*,?\\s*)?${MON}\\s+(\\d{1,2})(?:st|nd|rd|th)?(?:\\s*,?\\s*(\\d{4}))?(?:(?:\\s+at\\s+|\\s*@\\s*|\\s*,?\\s+|t)${TIME_PARTS})?(.*)$`,
  'i',
);
const JS_DATE = /^[a-z]{3} [a-z]{3} \d{2} \d{4} /i;

export const readMonthFirst: Recogniser = (text, opts) => {
  const m = MONTH_FIRST.exec(text);
  if (!m || (m[3] === undefined && m[4] === undefined)) return undefined;
  const tail = parseZoneTail(m[9] ?? '', opts);
  if (!tail) return undefined;
  const month = monthNum(m[1] ?? '');
  const day = Number(m[2]);
  const time = timeParts(m, 4);

  if (m[3] !== undefined) {
    const label = JS_DATE.test(text) ? 'JavaScript Date' : 'Month Day Year';
    const c = dateCandidate(makeFields(Number(m[3]), month, day, time), tail, opts, { label });
    return c && { candidates: [c], primary: 0 };
  }

  const c = yearless(month, day, time, tail, opts, { label: 'Syslog' });
  return c && { candidates: [c], primary: 0 };
};
