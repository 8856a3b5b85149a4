// IBM DB2 and mainframe logs: the date and time joined by a dash, the time by dots, and a
// fraction of up to twelve digits (read to the nanosecond).
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { dateCandidate } from './candidate.ts';

export const DB2 = /^(\d{4})-(\d{2})-(\d{2})-(\d{2})\.(\d{2})\.(\d{2})(?:\.(\d{1,12}))?(.*)$/;

export const readDb2: Recogniser = (text, opts) => {
  const m = DB2.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[8] ?? '', opts);
  if (!tail) return undefined;
  const fields = makeFields(Number(m[1]), Number(m[2]), Number(m[3]), [m[4], m[5], m[6], m[7]]);
  const c = dateCandidate(fields, tail, opts, { label: 'DB2 timestamp' });
  return c && { candidates: [c], primary: 0 };
};
