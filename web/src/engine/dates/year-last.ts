// Numeric dates with the year last. 05/11/2024 is 11 May to some readers and 5 November to
// others, so both readings are offered and the user's date order picks the primary one.
import type { Candidate, Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { TIME, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

export const YEAR_LAST = new RegExp(
  `^(\\d{1,2})([/.\\-])(\\d{1,2})\\2(\\d{4})(?:(?:\\s+|\\s*,\\s*|t)${TIME})?(.*)$`,
  'i',
);

const MDY = { id: 'mdy', short: 'MM/DD', label: 'MM/DD/YYYY' } as const;
const DMY = { id: 'dmy', short: 'DD/MM', label: 'DD/MM/YYYY' } as const;

export const readYearLast: Recogniser = (text, opts) => {
  const m = YEAR_LAST.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[10] ?? '', opts);
  if (!tail) return undefined;
  const a = Number(m[1]);
  const b = Number(m[3]);
  const year = Number(m[4]);
  const time = timeParts(m, 5);
  const mdy = () => dateCandidate(makeFields(year, a, b, time), tail, opts, MDY);
  const dmy = () => dateCandidate(makeFields(year, b, a, time), tail, opts, DMY);
  const alone = (c: Candidate | undefined) => c && { candidates: [c], primary: 0 };

  if (m[2] === '.' || a > 12) return alone(dmy());
  if (b > 12) return alone(mdy());
  const both = [mdy(), dmy()].filter((c): c is Candidate => c !== undefined);
  if (both.length < 2 || a === b) return alone(both[0]);

  const primary = opts.dateOrder === 'DMY' ? 1 : 0;
  const other = both[1 - primary];
  both[primary]?.notes.push(`Could be ${other?.label} too — switch above`);
  return { candidates: both, primary };
};
