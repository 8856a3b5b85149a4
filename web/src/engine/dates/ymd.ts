// Year-first dates: ISO 8601 extended, and the slash and dot layouts of the same order.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { TIME_PARTS, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

/** find's %T+ joins date and time with a plus; only before a time with seconds, since a plus
 * and hours and minutes alone are an offset ("2024-03-08+14:00" is a date at +14:00). */
export const FIND_PLUS = '\\+(?=\\d{1,2}:\\d{2}:\\d{2})';

export const YMD = new RegExp(
  `^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:(?:t|\\s+|\\s*,\\s*|_|${FIND_PLUS})${TIME_PARTS})?(.*)$`,
  'i',
);

export const readYmd: Recogniser = (text, opts) => {
  const m = YMD.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[10] ?? '', opts);
  if (!tail) return undefined;
  const timed = m[5] !== undefined;
  const label = m[2] !== '-' ? 'YYYY/MM/DD' : timed ? 'ISO 8601' : 'ISO 8601 date';
  const fields = makeFields(Number(m[1]), Number(m[3]), Number(m[4]), timeParts(m, 5));
  const c = dateCandidate(fields, tail, opts, { label });
  return c && { candidates: [c], primary: 0 };
};
