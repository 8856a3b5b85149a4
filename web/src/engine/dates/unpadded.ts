// yyyyMMdd-H:m:s:SSS: hour, minute and second without padding, and the milliseconds as a count
// after a colon (so :57 is 57 ms, not 570).
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { dateCandidate } from './candidate.ts';

export const UNPADDED =
  /^(\d{4})(\d{2})(\d{2})-(\d{1,2}):(\d{1,2}):(\d{1,2})(?::(\d{1,3}))?(?!\d)(.*)$/;

export const readUnpadded: Recogniser = (text, opts) => {
  const m = UNPADDED.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[8] ?? '', opts);
  if (!tail) return undefined;
  const ms = m[7]?.padStart(3, '0');
  const fields = makeFields(Number(m[1]), Number(m[2]), Number(m[3]), [m[4], m[5], m[6], ms]);
  const c = dateCandidate(fields, tail, opts, { label: 'YYYYMMDD-H:m:s:SSS' });
  return c && { candidates: [c], primary: 0 };
};
