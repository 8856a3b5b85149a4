// The layout of the Unix date command: weekday, month, day, time, zone, and the year last.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields, monthNum } from './fields.ts';
import { MON, TIME, WD, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

export const UNIX_DATE = new RegExp(
  `^(?:${WD}\\s+)?${MON}\\s+(\\d{1,2})\\s+${TIME}(?:\\s+([a-z]{1,5}|[+-]\\d{2}:?\\d{2}))?\\s+(\\d{4})$`,
  'i',
);

export const readUnixDate: Recogniser = (text, opts) => {
  const m = UNIX_DATE.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[8] ?? '', opts);
  if (!tail) return undefined;
  const fields = makeFields(Number(m[9]), monthNum(m[1] ?? ''), Number(m[2]), timeParts(m, 3));
  const c = dateCandidate(fields, tail, opts, { label: 'Unix date' });
  return c && { candidates: [c], primary: 0 };
};
