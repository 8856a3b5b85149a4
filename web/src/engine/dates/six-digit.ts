// Six-digit dates with a two-digit year: Hadoop's yyMMdd HHmmss, and yyMMdd H:mm:ss of older
// database server logs.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { addNote, expandYear, makeFields } from './fields.ts';
import { dateCandidate } from './candidate.ts';

export const SIX_DIGIT =
  /^(\d{2})(\d{2})(\d{2})\s+(?:(\d{2})(\d{2})(\d{2})|(\d{1,2}):(\d{2}):(\d{2}))(.*)$/;

export const readSixDigit: Recogniser = (text, opts) => {
  const m = SIX_DIGIT.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[10] ?? '', opts);
  if (!tail) return undefined;
  const year = expandYear(m[1] ?? '');
  const packed = m[4] !== undefined;
  const time = packed ? ([m[4], m[5], m[6]] as const) : ([m[7], m[8], m[9]] as const);
  const fields = makeFields(year, Number(m[2]), Number(m[3]), time);
  addNote(fields, `Two-digit year read as ${year}`);
  const label = packed ? 'YYMMDD HHmmss' : 'YYMMDD H:mm:ss';
  const c = dateCandidate(fields, tail, opts, { label });
  return c && { candidates: [c], primary: 0 };
};
