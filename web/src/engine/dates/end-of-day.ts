// ISO 8601's end of day, T24:00:00: the midnight that ends the date, that is 00:00 of the next.
// Only with the T: "2024-11-05 24:00" stays refused, as a typing slip more often than not.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { daysInMonth } from '../zone.ts';
import { addNote, makeFields, nextDate } from './fields.ts';
import { dateCandidate } from './candidate.ts';

export const END_OF_DAY =
  /^(\d{4})-(\d{2})-(\d{2})t24:00(?::00(?:[.,](0{1,9}))?)?(?![\d:.,])(.*)$/i;

export const readEndOfDay: Recogniser = (text, opts) => {
  const m = END_OF_DAY.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[5] ?? '', opts);
  if (!tail) return undefined;
  const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return undefined;
  const [y, mo, d] = nextDate(year, month, day);
  const seconds = /^t24:00:/i.test(text.slice(10)) ? '00' : undefined;
  const fields = makeFields(y, mo, d, ['0', '00', seconds, m[4]]);
  addNote(fields, '24:00 is the end of the day — shown as 00:00 the next day');
  const c = dateCandidate(fields, tail, opts, { label: 'ISO 8601' });
  return c && { candidates: [c], primary: 0 };
};
