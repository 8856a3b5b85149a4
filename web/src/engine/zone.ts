// Zone arithmetic: instants (epoch ms) to wall-clock readings and back, zone names, offset texts.
// Calendar arithmetic is proleptic Gregorian throughout; only zone rules come from the facility.
import type { WallFields, WallResult } from './types.ts';
import {
  DB_MAX_MS,
  DB_MIN_MS,
  dbCatalogue,
  dbLocalZone,
  dbLookup,
  dbShortName,
  dbWall,
} from './zone-db.ts';

const MS_PER_DAY = 86_400_000;

export function isUtc(zone: unknown): boolean {
  return zone === 'UTC' || zone === 'Etc/UTC';
}

export function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export function daysInMonth(year: number, month: number): number {
  if (month === 2 && isLeapYear(year)) return 29;
  return MONTH_DAYS[month - 1] ?? 31;
}

/** Days since 1970-01-01 of a proleptic Gregorian date (month 1-12). */
export function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const mp = (month + 9) % 12;
  const doy = Math.floor((153 * mp + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146_097 + doe - 719_468;
}

function civilFromDays(days: number): { year: number; month: number; day: number } {
  const z = days + 719_468;
  const era = Math.floor(z / 146_097);
  const doe = z - era * 146_097;
  const yoe = Math.floor(
    (doe - Math.floor(doe / 1460) + Math.floor(doe / 36_524) - Math.floor(doe / 146_096)) / 365,
  );
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const day = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const month = mp < 10 ? mp + 3 : mp - 9;
  return { year: yoe + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

/** Epoch ms of a proleptic Gregorian date and time read as UTC; years 0-99 are taken literally. */
export function utcMs(
  year: number,
  month: number,
  day: number,
  hour = 0,
  minute = 0,
  second = 0,
  ms = 0,
): number {
  return (
    daysFromCivil(year, month, day) * MS_PER_DAY +
    hour * 3_600_000 +
    minute * 60_000 +
    second * 1000 +
    ms
  );
}

function utcFields(ms: number): WallFields {
  const days = Math.floor(ms / MS_PER_DAY);
  const secOfDay = Math.floor((ms - days * MS_PER_DAY) / 1000);
  const { year, month, day } = civilFromDays(days);
  return {
    year,
    month,
    day,
    hour: Math.floor(secOfDay / 3600),
    minute: Math.floor((secOfDay % 3600) / 60),
    second: secOfDay % 60,
    // 1970-01-01 was a Thursday.
    weekday: (((4 + days) % 7) + 7) % 7,
  };
}

function offsetOf(w: WallFields, ms: number): number {
  const asUtc = utcMs(w.year, w.month, w.day, w.hour, w.minute, w.second);
  return (asUtc - Math.floor(ms / 1000) * 1000) / 1000;
}

/** The zone's clock reading of the whole second that contains ms. */
export function wallTime(ms: number, zone: string): WallFields {
  if (isUtc(zone)) return utcFields(ms);
  const w = dbWall(ms, zone);
  // A copy: the facility keeps its last reading, and callers may change what they are given.
  if (w) return { ...w };
  // Beyond the facility's range (the probes a day either side of the extremes get here) the
  // offset in force at the nearest readable instant is carried on.
  const edge = Math.min(DB_MAX_MS, Math.max(DB_MIN_MS, ms));
  const e = edge === ms ? undefined : dbWall(edge, zone);
  return utcFields(e ? ms + offsetOf(e, edge) * 1000 : ms);
}

/** Stretches of time whose offset is remembered once known to hold through all of them. */
const OFFSET_SPAN_MS = 900_000;
/** Remembered stretches per zone before that zone's memo starts again. */
const OFFSET_MEMO_MAX = 4096;
const offsetMemo = new Map<string, Map<number, number>>();

/** Seconds east of UTC in force in the zone at ms, seconds kept. */
export function offsetSeconds(ms: number, zone: string): number {
  if (isUtc(zone)) return 0;
  return offsetOf(wallTime(ms, zone), ms);
}

/**
 * offsetSeconds, remembered for the stretch of time around ms. Placing a wall time asks three
 * offsets, and the dates of a log ask about the same hours again and again; each question
 * costs a trip through the facility. No zone changes its offset twice within a quarter of an
 * hour, so an offset found at both ends of such a stretch holds throughout it. Only placing
 * asks this way: one look at an instant is cheaper without the two checks.
 */
function placingOffset(ms: number, zone: string): number {
  if (isUtc(zone)) return 0;
  const span = Math.floor(ms / OFFSET_SPAN_MS);
  let memo = offsetMemo.get(zone);
  const known = memo?.get(span);
  if (known !== undefined) return known;
  const exact = offsetSeconds(ms, zone);
  const start = span * OFFSET_SPAN_MS;
  const end = start + OFFSET_SPAN_MS - 1;
  if (
    !Number.isFinite(exact) ||
    offsetSeconds(start, zone) !== exact ||
    offsetSeconds(end, zone) !== exact
  ) {
    return exact;
  }
  if (!memo || memo.size >= OFFSET_MEMO_MAX) {
    memo = new Map();
    offsetMemo.set(zone, memo);
  }
  memo.set(span, exact);
  return exact;
}

/**
 * The instant at which the zone's clock shows the wall time. A time skipped by the clocks is
 * read with the offset in force before the jump (so it lands later on the clock, mark "gap"); a
 * time shown twice gives the earlier instant (mark "overlap").
 */
export function wallToEpochMs(f: WallFields, zone: string): WallResult {
  const local = utcMs(f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms ?? 0);
  if (isUtc(zone)) return { ms: local };
  const before = placingOffset(local - MS_PER_DAY, zone);
  const after = placingOffset(local + MS_PER_DAY, zone);
  const valid: number[] = [];
  for (const o of before === after ? [before] : [before, after]) {
    const t = local - o * 1000;
    if (placingOffset(t, zone) * 1000 === local - t) valid.push(t);
  }
  if (valid.length === 1) return { ms: valid[0]! };
  if (valid.length === 2) return { ms: Math.min(valid[0]!, valid[1]!), mark: 'overlap' };
  return { ms: local - before * 1000, mark: 'gap' };
}

const UTC_NAMES = /^(utc|etc\/utc|etc\/gmt|gmt|z|zulu)$/i;

/** The canonical identifier of any accepted form of a zone name, or undefined. */
export function canonicalZone(value: unknown): string | undefined {
  if (typeof value !== 'string' || value === '') return undefined;
  const name = value.trim();
  if (name === '') return undefined;
  if (UTC_NAMES.test(name)) return 'UTC';
  const id = dbLookup(name);
  if (id === undefined) return undefined;
  return isUtc(id) ? 'UTC' : id;
}

/** The computer's zone, canonical; "UTC" when it cannot be found. */
export function localZone(): string {
  return canonicalZone(dbLocalZone()) ?? 'UTC';
}

/** The zone's letter abbreviation at ms (2 to 5 capitals), or undefined for offset-style names. */
export function zoneAbbr(ms: number, zone: string): string | undefined {
  if (isUtc(zone)) return 'UTC';
  const name = dbShortName(ms, zone);
  return name !== undefined && /^[A-Z]{2,5}$/.test(name) ? name : undefined;
}

function two(n: number): string {
  return n < 10 ? '0' + n : String(n);
}

/** +05:30, -0800, +08:05:43, or Z for 0 when asked. */
export function formatOffset(sec: number, opts: { colon?: boolean; z?: boolean } = {}): string {
  const colon = opts.colon ?? true;
  if (opts.z && sec === 0) return 'Z';
  const a = Math.abs(sec);
  const sep = colon ? ':' : '';
  const s = a % 60;
  return (
    (sec < 0 ? '-' : '+') +
    two(Math.floor(a / 3600)) +
    sep +
    two(Math.floor((a % 3600) / 60)) +
    (s !== 0 ? sep + two(s) : '')
  );
}

/** The friendly offset label: UTC, UTC+8, UTC\u22125, UTC+5:30 (seconds dropped). */
export function gmtLabel(sec: number): string {
  if (sec === 0) return 'UTC';
  const a = Math.abs(sec);
  const m = Math.floor((a % 3600) / 60);
  return 'UTC' + (sec < 0 ? '\u2212' : '+') + Math.floor(a / 3600) + (m !== 0 ? ':' + two(m) : '');
}

/** "Buenos Aires" for America/Argentina/Buenos_Aires. */
export function cityName(zone: string): string {
  if (isUtc(zone)) return 'UTC';
  return zone.slice(zone.lastIndexOf('/') + 1).replace(/_/g, ' ');
}

/** The facility's list of canonical zone identifiers; empty when it cannot list them. */
export function zoneCatalogue(): string[] {
  return dbCatalogue();
}
