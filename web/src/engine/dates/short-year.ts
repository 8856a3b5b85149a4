// yy/MM/dd HH:mm:ss, log4j's default in some big-data stacks. The same digits read day first
// (dd/MM/yy) make sense too when both are valid dates, so both are offered and the user's date
// order picks the primary one, as for numeric dates with the year last.
import type { Candidate, Recogniser, ResolvedOptions } from '../types.ts';
import { parseZoneTail, type ZoneTail } from '../zone-tail.ts';
import { addNote, expandYear, makeFields, type TimeParts } from './fields.ts';
import { dateCandidate } from './candidate.ts';

export const SHORT_YEAR =
  /^(\d{2})\/(\d{2})\/(\d{2})\s+(\d{2}):(\d{2}):(\d{2})(?:[.,](\d{1,9}))?(.*)$/;

const YMD = { id: 'date', short: 'YY/MM/DD', label: 'YY/MM/DD' } as const;
const DMY = { id: 'dmy', short: 'DD/MM/YY', label: 'DD/MM/YY' } as const;

function reading(
  yy: string,
  month: string,
  day: string,
  time: TimeParts,
  tail: Readonly<ZoneTail>,
  opts: ResolvedOptions,
  meta: typeof YMD | typeof DMY,
): Candidate | undefined {
  const year = expandYear(yy);
  const fields = makeFields(year, Number(month), Number(day), time);
  addNote(fields, `Two-digit year read as ${year}`);
  return dateCandidate(fields, tail, opts, meta);
}

export const readShortYear: Recogniser = (text, opts) => {
  const m = SHORT_YEAR.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[8] ?? '', opts);
  if (!tail) return undefined;
  const time = [m[4], m[5], m[6], m[7]] as const;
  const both = [
    reading(m[1]!, m[2]!, m[3]!, time, tail, opts, YMD),
    reading(m[3]!, m[2]!, m[1]!, time, tail, opts, DMY),
  ].filter((c): c is Candidate => c !== undefined);
  if (both.length < 2 || both[0]!.ns === both[1]!.ns) {
    return both[0] && { candidates: [both[0]], primary: 0 };
  }
  const primary = opts.dateOrder === 'DMY' ? 1 : 0;
  both[primary]!.notes.push(`Could be ${both[1 - primary]!.label} too — switch above`);
  return { candidates: both, primary };
};
