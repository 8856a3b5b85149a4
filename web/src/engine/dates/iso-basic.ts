// ISO 8601 basic format: the date and time digits run together around a "T".
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { dateCandidate } from './candidate.ts';

export const ISO_BASIC = /^(\d{4})(\d{2})(\d{2})t(\d{2})(\d{2})(\d{2})?(?:[.,](\d{1,9}))?(.*)$/i;

/** A basic date with only an offset after it ("20240308-0800"), as strftime's %Y%m%d%z writes it. */
export const ISO_BASIC_DATE = /^(\d{4})(\d{2})(\d{2})(z|[+-]\d{2}(?::?\d{2})?)$/i;

export const readIsoBasic: Recogniser = (text, opts) => {
  const day = ISO_BASIC_DATE.exec(text);
  if (day) {
    const tail = parseZoneTail(day[4] ?? '', opts);
    const fields = makeFields(Number(day[1]), Number(day[2]), Number(day[3]));
    const c = tail && dateCandidate(fields, tail, opts, { label: 'ISO 8601 basic' });
    return c && { candidates: [c], primary: 0 };
  }
  const m = ISO_BASIC.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[8] ?? '', opts);
  if (!tail) return undefined;
  const fields = makeFields(Number(m[1]), Number(m[2]), Number(m[3]), [m[4], m[5], m[6], m[7]]);
  const c = dateCandidate(fields, tail, opts, { label: 'ISO 8601 basic' });
  return c && { candidates: [c], primary: 0 };
};
