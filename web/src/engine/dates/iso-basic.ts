// ISO 8601 basic format: the date and time digits run together around a "T".
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { dateCandidate } from './candidate.ts';

export const ISO_BASIC = /^(\d{4})(\d{2})(\d{2})t(\d{2})(\d{2})(\d{2})?(?:[.,](\d{1,9}))?(.*)$/i;

export const readIsoBasic: Recogniser = (text, opts) => {
  const m = ISO_BASIC.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[8] ?? '', opts);
  if (!tail) return undefined;
  const fields = makeFields(Number(m[1]), Number(m[2]), Number(m[3]), [m[4], m[5], m[6], m[7]]);
  const c = dateCandidate(fields, tail, opts, { label: 'ISO 8601 basic' });
  return c && { candidates: [c], primary: 0 };
};
