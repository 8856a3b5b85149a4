// Month name before the day: English prose, a browser console's date text, and syslog stamps,
// which carry no year at all.
import type { Candidate, Recogniser } from '../types.ts';
import { wallTime } from '../zone.ts';
import { NS_PER_MS } from '../constants.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields, monthNum } from './fields.ts';
import { MON, TIME, WD, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

export const MONTH_FIRST = new RegExp(
  `^(?:${WD}\\s*,?\\s*)?${MON}\\s+(\\d{1,2})(?:st|nd|rd|th)?(?:\\s*,?\\s*(\\d{4}))?(?:(?:\\s+at\\s+|\\s*@\\s*|\\s*,?\\s+|t)${TIME})?(.*)$`,
  'i',
);
const JS_DATE = /^[a-z]{3} [a-z]{3} \d{2} \d{4} /i;

/** A stamp without a year may lie at most this far after now before it is taken as last year's. */
const AHEAD_NS = 86_400_000n * NS_PER_MS;

export const fmtMonthFirst: Recogniser = (text, opts) => {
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

  let year = wallTime(opts.now, tail.iana ?? opts.zone).year;
  const make = (y: number): Candidate | undefined =>
    dateCandidate(makeFields(y, month, day, time), tail, opts, { label: 'Syslog' });
  let c = make(year);
  if (c && c.ns > BigInt(Math.floor(opts.now)) * NS_PER_MS + AHEAD_NS) {
    year -= 1;
    c = make(year);
  }
  if (!c) return undefined;
  c.notes.unshift(`No year in the text — assumed ${year}`);
  return { candidates: [c], primary: 0 };
};
