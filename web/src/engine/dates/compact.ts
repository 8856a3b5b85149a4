// Digit strings that are dates rather than epochs: 20241105 and 20241105080000. Only years
// from 1900 to 2100 count, so ordinary 8- and 14-digit numbers are left to the epoch reading.
import type { Candidate, ResolvedOptions } from '../types.ts';
import { makeFields } from './fields.ts';
import { dateCandidate, EMPTY_TAIL } from './candidate.ts';

const DIGITS = /^\d+$/;

export function compactDate(digits: string, opts: ResolvedOptions): Candidate | undefined {
  const long = digits.length === 14;
  if (!long && digits.length !== 8) return undefined;
  const year = Number(digits.slice(0, 4));
  if (!DIGITS.test(digits) || year < 1900 || year > 2100) return undefined;
  const time = long
    ? ([digits.slice(8, 10), digits.slice(10, 12), digits.slice(12, 14)] as const)
    : ([] as const);
  const fields = makeFields(year, Number(digits.slice(4, 6)), Number(digits.slice(6, 8)), time);
  return dateCandidate(fields, EMPTY_TAIL, opts, {
    id: 'compact',
    short: long ? 'date-time' : 'date',
    label: long ? 'YYYYMMDDHHmmss' : 'YYYYMMDD',
  });
}
