// A time with no date, as `date +%T`, SQLite's time(), Go's Kitchen and TimeOnly, Java's
// ISO_LOCAL_TIME and ISO_OFFSET_TIME and JavaScript's toLocaleTimeString and toTimeString print
// it: read on the reference day (today, on the clock the text names or is read in), so that a
// time with its zone converts to the user's zones.
import type { Recogniser, ResolvedOptions } from '../types.ts';
import { offsetSeconds, wallTime } from '../zone.ts';
import { parseZoneTail, type ZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { TIME_PARTS, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

export const TIME_OF_DAY = new RegExp(`^${TIME_PARTS}(.*)$`, 'i');
/** "10:30-11" is a span of hours, not half past ten eleven hours west. */
const HOURS_AFTER = /^[+\-\u2212]\d{1,2}$/;

/** Today's date on the clock of the tail's offset or zone, or else of the reading zone. */
function referenceDay(tail: Readonly<ZoneTail>, opts: ResolvedOptions) {
  if (tail.offsetSec !== undefined) {
    const at = new Date(opts.now + tail.offsetSec * 1000);
    return { year: at.getUTCFullYear(), month: at.getUTCMonth() + 1, day: at.getUTCDate() };
  }
  return wallTime(opts.now, tail.iana ?? opts.zone);
}

const two = (n: number) => String(n).padStart(2, '0');

export const readTimeOfDay: Recogniser = (text, opts) => {
  const m = TIME_OF_DAY.exec(text);
  if (!m) return undefined;
  const rest = m[6] ?? '';
  const seconds = m[3] !== undefined;
  const ampm = m[5] !== undefined;
  if (!seconds && HOURS_AFTER.test(rest.trim())) return undefined;
  const tail = parseZoneTail(rest, opts);
  if (!tail) return undefined;
  const day = referenceDay(tail, opts);
  const fields = makeFields(day.year, day.month, day.day, timeParts(m, 1));
  const c = dateCandidate(fields, tail, opts, { id: 'time', short: 'time', label: 'Time of day' });
  if (!c) return undefined;
  const zoned = tail.offsetSec !== undefined || tail.iana !== undefined;
  // An offset that the named zone does not have at that time contradicts it.
  const agrees =
    tail.offsetSec === undefined ||
    tail.iana === undefined ||
    offsetSeconds(Number(c.ns / 1_000_000n), tail.iana) === tail.offsetSec;
  // A bare "16:17" may be a duration or a score; a clock time with seconds and a two-digit
  // hour, as the programs above print it, is a time of day. "0:03:27" is more often an
  // elapsed time.
  const clock = zoned || ampm || (seconds && (m[1] ?? '').length === 2);
  c.confident = c.confident && agrees && clock;
  c.notes.unshift(`No date in the text — read on ${day.year}-${two(day.month)}-${two(day.day)}`);
  return { candidates: [c], primary: 0 };
};
