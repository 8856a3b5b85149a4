// Python's repr of a datetime: datetime.datetime(2024, 3, 8, 14, 22, 10, 250000), naive or
// with its tzinfo (UTC, a fixed timedelta, a ZoneInfo key) and its fold.
import type { Candidate, Recogniser, WallFields } from '../types.ts';
import { canonicalZone, offsetSeconds, utcMs } from '../zone.ts';
import { NS_PER_MS } from '../constants.ts';
import { makeFields } from './fields.ts';
import { dateCandidate, EMPTY_TAIL } from './candidate.ts';
import type { ZoneTail } from '../zone-tail.ts';

const N = '\\s*,\\s*(\\d{1,6})';
/** fold=1 marks the second of a wall time that happens twice; repr writes it by the tzinfo. */
const FOLD = '(?:\\s*,\\s*fold\\s*=\\s*([01]))?';
export const PYTHON = new RegExp(
  `^(?:datetime\\.)?datetime\\(\\s*(\\d{1,4})${N}${N}(?:${N})?(?:${N})?(?:${N})?(?:${N})?${FOLD}(?:\\s*,\\s*tzinfo\\s*=\\s*(.+?))?${FOLD}\\s*\\)$`,
);
const UTC = /^(?:datetime\.)?timezone\.utc$|^<UTC>$|^(?:pytz\.)?utc$/i;
// a timezone made with a name carries it after the offset: timezone(timedelta(...), 'CET')
const DELTA =
  /^(?:datetime\.)?timezone\(\s*(?:datetime\.)?timedelta\(\s*(?:days\s*=\s*(-?\d+))?\s*,?\s*(?:seconds\s*=\s*(\d+))?\s*\)\s*(?:,\s*'[^']*'\s*)?\)$/;
const ZONE_INFO = /^(?:zoneinfo\.)?ZoneInfo\(\s*(?:key\s*=\s*)?['"]([\w+\-/]+)['"]\s*\)$/;

function tzinfo(text: string | undefined): ZoneTail | undefined {
  if (text === undefined) return EMPTY_TAIL;
  if (UTC.test(text)) return { offsetSec: 0, label: 'UTC', notes: [] };
  const delta = DELTA.exec(text);
  if (delta) {
    const sec = Number(delta[1] ?? 0) * 86_400 + Number(delta[2] ?? 0);
    return Math.abs(sec) < 86_400 ? { offsetSec: sec, notes: [] } : undefined;
  }
  const zone = ZONE_INFO.exec(text);
  const id = zone ? canonicalZone(zone[1]) : undefined;
  return id === undefined ? undefined : { iana: id, notes: [] };
}

export const readPython: Recogniser = (text, opts) => {
  const m = PYTHON.exec(text);
  if (!m) return undefined;
  const tail = tzinfo(m[9]);
  if (!tail) return undefined;
  const fold = (m[8] ?? m[10]) === '1';
  const [hour, minute, second, micro] = [m[4], m[5], m[6], m[7]];
  // repr leaves out trailing zero fields (seconds, microseconds) but never one in the middle
  const fields = makeFields(Number(m[1]), Number(m[2]), Number(m[3]), [
    hour ?? '0',
    minute ?? '0',
    second,
    micro === undefined ? undefined : micro.padStart(6, '0'),
  ]);
  const c = dateCandidate(fields, tail, opts, { label: 'Python datetime' });
  if (c && fold && fields && tail.offsetSec === undefined && !opts.probe) {
    laterOfTwo(c, fields, tail.iana ?? opts.zone);
  }
  return c && { candidates: [c], primary: 0 };
};

const SIX_HOURS_MS = 6 * 3_600_000;

/**
 * Moves a reading of a wall time that the zone shows twice to the second time, as fold=1
 * asks. The zone's offset a few hours after the first is the one after the clocks went back;
 * the wall time read with it is the second, when that offset holds there.
 */
function laterOfTwo(c: Candidate, f: WallFields, zone: string): void {
  const first = Number(c.ns / NS_PER_MS);
  const after = offsetSeconds(first + SIX_HOURS_MS, zone);
  const wall = utcMs(f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms);
  const second = wall - after * 1000;
  if (second <= first || offsetSeconds(second, zone) !== after) return;
  c.ns += BigInt(second - first) * NS_PER_MS;
  const at = c.notes.findIndex((n) => n.startsWith('That time happens twice'));
  const note = `That time happens twice in ${zone} (clocks went back) — showing the second, as fold=1 says`;
  if (at >= 0) c.notes[at] = note;
  else c.notes.push(note);
}
