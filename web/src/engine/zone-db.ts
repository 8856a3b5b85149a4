// The zone database facility: every question about zone rules goes through the web view's Intl.
// One formatter per zone is made on first use and kept for the life of the page, because the zone
// search asks every zone of the catalogue on every keystroke.
import type { WallFields } from './types.ts';

/** The first and last epoch ms the facility can read (the Date range). */
export const DB_MIN_MS = -8_640_000_000_000_000;
export const DB_MAX_MS = 8_640_000_000_000_000;

/** Raw wall reading of one whole second, as the facility gives it. */
export type DbWall = WallFields;

const WEEKDAY_INDEX: Readonly<Record<string, number>> = {
  Sun: 0,
  Mon: 1,
  Tue: 2,
  Wed: 3,
  Thu: 4,
  Fri: 5,
  Sat: 6,
};

/** One zone's reading of one whole second: the wall clock and the short name. */
interface Reading {
  wall: DbWall | undefined;
  name: string | undefined;
}

interface ZoneEntry {
  // One formatter answers both per-zone questions (wall reading and short name) in a single call.
  fmt: Intl.DateTimeFormat;
  // The card and the search ask the same zone about the same second several times in a row
  // (wall time, offset, abbreviation); the last answer saves further trips through the formatter.
  lastSec: number;
  last: Reading;
}

const zoneCache = new Map<string, ZoneEntry | null>();

/** The one formatter a zone needs: its wall reading, weekday, era and short name in one call. */
export function zoneFormatter(zone: string): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat('en-US', {
    timeZone: zone,
    hourCycle: 'h23',
    era: 'short',
    weekday: 'short',
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    second: 'numeric',
    timeZoneName: 'short',
  });
}

function zoneEntry(zone: string): ZoneEntry | null {
  let e = zoneCache.get(zone);
  if (e !== undefined) return e;
  try {
    e = {
      fmt: zoneFormatter(zone),
      lastSec: NaN,
      last: { wall: undefined, name: undefined },
    };
  } catch {
    e = null;
  }
  zoneCache.set(zone, e);
  return e;
}

// The formatted text ("Tue, 11/5/2024 AD, 03:00:00 EST") is read with one pattern: several times
// cheaper than formatToParts. An engine that lays the text out differently falls back to the parts.
const READING_TEXT =
  /^([A-Za-z]{3}), (\d{1,2})\/(\d{1,2})\/(\d+) (AD|BC), (\d{2}):(\d{2}):(\d{2})\s(\S+)$/;

/** Reads the formatted text of a reading; exported for tests that compare it with the parts. */
export function readText(text: string): Reading | undefined {
  const m = READING_TEXT.exec(text);
  if (!m) return undefined;
  const weekday = WEEKDAY_INDEX[m[1]!];
  if (weekday === undefined) return undefined;
  const y = Number(m[4]);
  const wall = {
    year: m[5] === 'BC' ? 1 - y : y,
    month: Number(m[2]),
    day: Number(m[3]),
    // Midnight in a 1-24 hour cycle.
    hour: Number(m[6]) % 24,
    minute: Number(m[7]),
    second: Number(m[8]),
    weekday,
  };
  return { wall, name: m[9] };
}

/** Reads the parts of a reading. */
export function readParts(parts: Intl.DateTimeFormatPart[]): Reading {
  let year = NaN;
  let month = NaN;
  let day = NaN;
  let hour = NaN;
  let minute = NaN;
  let second = NaN;
  let weekday = NaN;
  let before = false;
  let name: string | undefined;
  for (const p of parts) {
    switch (p.type) {
      case 'year':
        year = Number(p.value.replace(/,/g, ''));
        break;
      case 'month':
        month = Number(p.value);
        break;
      case 'day':
        day = Number(p.value);
        break;
      case 'hour':
        hour = Number(p.value);
        break;
      case 'minute':
        minute = Number(p.value);
        break;
      case 'second':
        second = Number(p.value);
        break;
      case 'weekday':
        weekday = WEEKDAY_INDEX[p.value] ?? NaN;
        break;
      case 'era':
        // "BC" in the short form, "B" in the narrow one.
        before = /^B/i.test(p.value);
        break;
      case 'timeZoneName':
        name = p.value;
        break;
    }
  }
  if (before) year = 1 - year;
  if (hour === 24) hour = 0;
  const w = { year, month, day, hour, minute, second, weekday };
  return { wall: Object.values(w).every((v) => Number.isFinite(v)) ? w : undefined, name };
}

function reading(ms: number, zone: string): Reading | undefined {
  const e = zoneEntry(zone);
  if (!e || !(ms >= DB_MIN_MS && ms <= DB_MAX_MS)) return undefined;
  const sec = Math.floor(ms / 1000);
  if (sec === e.lastSec) return e.last;
  // The reading is that of the whole second, so ask about the second's first millisecond.
  const at = Math.max(DB_MIN_MS, sec * 1000);
  let r: Reading;
  try {
    r = readText(e.fmt.format(at)) ?? readParts(e.fmt.formatToParts(at));
  } catch {
    return undefined;
  }
  e.lastSec = sec;
  e.last = r;
  return r;
}

/**
 * The zone's wall reading at ms (inside the facility's range), or undefined when the facility
 * cannot answer (unknown zone, value out of range).
 */
export function dbWall(ms: number, zone: string): DbWall | undefined {
  return reading(ms, zone)?.wall;
}

/** The zone's short name at ms in en-US conventions ("EST", "GMT+8"), or undefined. */
export function dbShortName(ms: number, zone: string): string | undefined {
  return reading(ms, zone)?.name;
}

// Canonical answers for names already looked up. Building a formatter costs tens of microseconds
// and `parse` canonicalises its zone on every call; the memo is capped because names come from
// outside.
const lookupMemo = new Map<string, string | null>();
const LOOKUP_MEMO_MAX = 4096;

// The ICU data under V8 and JavaScriptCore still answers with the old spellings of renamed zones
// (Asia/Calcutta for Asia/Kolkata, Europe/Kiev for Europe/Kyiv). People search for and expect the
// current names, so every identifier leaving the facility is turned into the current one, as long
// as the facility accepts that name too.
const RENAMED: Readonly<Record<string, string>> = {
  'Africa/Asmera': 'Africa/Asmara',
  'America/Buenos_Aires': 'America/Argentina/Buenos_Aires',
  'America/Catamarca': 'America/Argentina/Catamarca',
  'America/Coral_Harbour': 'America/Atikokan',
  'America/Cordoba': 'America/Argentina/Cordoba',
  'America/Godthab': 'America/Nuuk',
  'America/Indianapolis': 'America/Indiana/Indianapolis',
  'America/Jujuy': 'America/Argentina/Jujuy',
  'America/Louisville': 'America/Kentucky/Louisville',
  'America/Mendoza': 'America/Argentina/Mendoza',
  'Asia/Calcutta': 'Asia/Kolkata',
  'Asia/Katmandu': 'Asia/Kathmandu',
  'Asia/Rangoon': 'Asia/Yangon',
  'Asia/Saigon': 'Asia/Ho_Chi_Minh',
  'Atlantic/Faeroe': 'Atlantic/Faroe',
  'Europe/Kiev': 'Europe/Kyiv',
  'Pacific/Enderbury': 'Pacific/Kanton',
  'Pacific/Ponape': 'Pacific/Pohnpei',
  'Pacific/Truk': 'Pacific/Chuuk',
};
const currentMemo = new Map<string, string>();

function accepts(name: string): boolean {
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: name });
    return true;
  } catch {
    return false;
  }
}

/** The current spelling of a facility identifier, when the facility knows it by that name. */
export function currentName(id: string): string {
  const renamed = RENAMED[id];
  if (renamed === undefined) return id;
  let answer = currentMemo.get(id);
  if (answer === undefined) {
    answer = accepts(renamed) ? renamed : id;
    currentMemo.set(id, answer);
  }
  return answer;
}

/** The facility's canonical identifier for a zone name (any letter case), or undefined. */
export function dbLookup(name: string): string | undefined {
  const hit = lookupMemo.get(name);
  if (hit !== undefined) return hit ?? undefined;
  let id: string | null = null;
  try {
    const r = new Intl.DateTimeFormat('en-US', { timeZone: name }).resolvedOptions().timeZone;
    // Newer engines also take offsets such as "+05:30" as a zone; those are not zone names.
    if (typeof r === 'string' && /^[A-Za-z]/.test(r)) id = currentName(r);
  } catch {
    id = null;
  }
  if (lookupMemo.size >= LOOKUP_MEMO_MAX) lookupMemo.clear();
  lookupMemo.set(name, id);
  return id ?? undefined;
}

/** The facility's name for the zone the computer is set to, or undefined. */
export function dbLocalZone(): string | undefined {
  try {
    const z = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    return typeof z === 'string' ? z : undefined;
  } catch {
    return undefined;
  }
}

/** The canonical zone identifiers the facility knows, in its order; empty when it cannot say. */
export function dbCatalogue(): string[] {
  try {
    const list = (Intl as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf?.(
      'timeZone',
    );
    if (!Array.isArray(list)) return [];
    const seen = new Set<string>();
    for (const z of list) if (typeof z === 'string') seen.add(currentName(z));
    return [...seen];
  } catch {
    return [];
  }
}
