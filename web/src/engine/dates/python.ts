// Python's repr of a datetime: datetime.datetime(2024, 3, 8, 14, 22, 10, 250000), naive or
// with its tzinfo (UTC, a fixed timedelta, a ZoneInfo key).
import type { Recogniser } from '../types.ts';
import { canonicalZone } from '../zone.ts';
import { makeFields } from './fields.ts';
import { dateCandidate, EMPTY_TAIL } from './candidate.ts';
import type { ZoneTail } from '../zone-tail.ts';

const N = '\\s*,\\s*(\\d{1,6})';
export const PYTHON = new RegExp(
  `^(?:datetime\\.)?datetime\\(\\s*(\\d{1,4})${N}${N}(?:${N})?(?:${N})?(?:${N})?(?:${N})?(?:\\s*,\\s*tzinfo\\s*=\\s*(.+?))?\\s*\\)$`,
);
const UTC = /^(?:datetime\.)?timezone\.utc$|^<UTC>$|^(?:pytz\.)?utc$/i;
const DELTA =
  /^(?:datetime\.)?timezone\(\s*(?:datetime\.)?timedelta\(\s*(?:days\s*=\s*(-?\d+))?\s*,?\s*(?:seconds\s*=\s*(\d+))?\s*\)\s*\)$/;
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
  const tail = tzinfo(m[8]);
  if (!tail) return undefined;
  const [hour, minute, second, micro] = [m[4], m[5], m[6], m[7]];
  // repr leaves out trailing zero fields (seconds, microseconds) but never one in the middle
  const fields = makeFields(Number(m[1]), Number(m[2]), Number(m[3]), [
    hour ?? '0',
    minute ?? '0',
    second,
    micro === undefined ? undefined : micro.padStart(6, '0'),
  ]);
  const c = dateCandidate(fields, tail, opts, { label: 'Python datetime' });
  return c && { candidates: [c], primary: 0 };
};
