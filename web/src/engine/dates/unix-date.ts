// The layout of the Unix date command and its kin: weekday, month and day (in either order, as
// the locale has it), time, and the year late, with the zone before the year (date, Java),
// after it (git, PostgreSQL) or both.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields, monthNum } from './fields.ts';
import { MON, TIME_PARTS, WD, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

/** A zone written between the time and the year: letters, or an offset. */
const ZONE_BEFORE = '(?:\\s+([a-z]{1,5}|[+-]\\d{2}:?\\d{2}))?';

export const UNIX_DATE = new RegExp(
  `^(?:${WD}\\s+)?${MON}\\s+(\\d{1,2})\\s+${TIME_PARTS}${ZONE_BEFORE}\\s+(\\d{4})(?![\\d:])(.*)$`,
  'i',
);
/** en_GB's date, PostgreSQL's Postgres style with DMY: the day before the month. */
export const UNIX_DATE_DAY_FIRST = new RegExp(
  `^(?:${WD}\\s+)?(\\d{1,2})\\s+${MON}\\s+${TIME_PARTS}${ZONE_BEFORE}\\s+(\\d{4})(?![\\d:])(.*)$`,
  'i',
);

export const readUnixDate: Recogniser = (text, opts) => {
  const m = UNIX_DATE.exec(text);
  const d = m ? undefined : UNIX_DATE_DAY_FIRST.exec(text);
  const hit = m ?? d;
  if (!hit) return undefined;
  const [month, day] = m ? [m[1], m[2]] : [hit[2], hit[1]];
  const tail = parseZoneTail(`${hit[8] ?? ''} ${hit[10] ?? ''}`, opts);
  if (!tail) return undefined;
  const fields = makeFields(Number(hit[9]), monthNum(month ?? ''), Number(day), timeParts(hit, 3));
  const c = dateCandidate(fields, tail, opts, { label: 'Unix date' });
  return c && { candidates: [c], primary: 0 };
};
