// Stamps that carry no year (syslog, logcat, klog): the year is the one that keeps the stamp
// at most a day ahead of now, on the clock of the zone the stamp names or is read in.
import type { Candidate, Recogniser, ResolvedOptions } from '../types.ts';
import { wallTime } from '../zone.ts';
import { NS_PER_MS } from '../constants.ts';
import { parseZoneTail, type ZoneTail } from '../zone-tail.ts';
import { makeFields, type TimeParts } from './fields.ts';
import { dateCandidate, type DateMeta } from './candidate.ts';

/** A stamp without a year may lie at most this far after now before it is taken as last year's. */
const AHEAD_NS = 86_400_000n * NS_PER_MS;

export function yearless(
  month: number,
  day: number,
  time: TimeParts,
  tail: Readonly<ZoneTail>,
  opts: ResolvedOptions,
  meta: DateMeta,
): Candidate | undefined {
  let year = wallTime(opts.now, tail.iana ?? opts.zone).year;
  let c = dateCandidate(makeFields(year, month, day, time), tail, opts, meta);
  if (c && c.ns > BigInt(Math.floor(opts.now)) * NS_PER_MS + AHEAD_NS) {
    year -= 1;
    c = dateCandidate(makeFields(year, month, day, time), tail, opts, meta);
  }
  if (!c) return undefined;
  c.notes.unshift(`No year in the text — assumed ${year}`);
  return c;
}

/**
 * The reader of a layout without a year whose pattern captures month, day, hour, minute,
 * second, a fraction (empty or absent when there is none) and the rest, in that order.
 */
export function yearlessLayout(pattern: RegExp, label: string): Recogniser {
  return (text, opts) => {
    const m = pattern.exec(text);
    if (!m) return undefined;
    const tail = parseZoneTail(m[7] ?? '', opts);
    if (!tail) return undefined;
    const time = [m[3], m[4], m[5], m[6]] as const;
    const c = yearless(Number(m[1]), Number(m[2]), time, tail, opts, { label });
    return c && { candidates: [c], primary: 0 };
  };
}
