// Display and copy texts of an instant: ISO 8601, epochs in four units, zone readings, relative
// time. Integer arithmetic on bigint ns throughout; only toMs and relative leave it.
import type { CopyRow, EpochStrings, Instant, ZoneDisplay } from './types.ts';
import { NS_PER_MS } from './constants.ts';
import { formatOffset, gmtLabel, offsetSeconds, wallTime, zoneAbbr } from './zone.ts';

export const WD3 = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;
export const WD_LONG = [
  'Sunday',
  'Monday',
  'Tuesday',
  'Wednesday',
  'Thursday',
  'Friday',
  'Saturday',
] as const;
export const MON3 = [
  'Jan',
  'Feb',
  'Mar',
  'Apr',
  'May',
  'Jun',
  'Jul',
  'Aug',
  'Sep',
  'Oct',
  'Nov',
  'Dec',
] as const;
export const MON_LONG = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
] as const;

const NS_PER_S = 1_000_000_000n;

/** Quotient rounded towards minus infinity (bigint division truncates towards zero). */
export function floorDiv(a: bigint, b: bigint): bigint {
  const q = a / b;
  return a % b !== 0n && a < 0n !== b < 0n ? q - 1n : q;
}

/** Epoch ms containing the instant; every zone question is asked at this millisecond. */
export function toMs(ns: Instant): number {
  return Number(floorDiv(ns, NS_PER_MS));
}

function pad(n: number, width: number): string {
  return String(n).padStart(width, '0');
}

/** 0042 for years 0-9999; +010000 or -000001 (expanded form) for the rest. */
export function year4(year: number): string {
  if (year >= 0 && year <= 9999) return pad(year, 4);
  return (year < 0 ? '-' : '+') + pad(Math.abs(year), 6);
}

/** ".123", ".123456", ".123456789" or "" for the nanoseconds within the second. */
export function fraction(ns: Instant): string {
  const n = ns - floorDiv(ns, NS_PER_S) * NS_PER_S;
  if (n === 0n) return '';
  const digits = n % 1_000_000n === 0n ? 3 : n % 1000n === 0n ? 6 : 9;
  return '.' + n.toString().padStart(9, '0').slice(0, digits);
}

function hms(hour: number, minute: number, second: number): string {
  return pad(hour, 2) + ':' + pad(minute, 2) + ':' + pad(second, 2);
}

export function isoUtc(ns: Instant): string {
  const w = wallTime(toMs(ns), 'UTC');
  return (
    `${year4(w.year)}-${pad(w.month, 2)}-${pad(w.day, 2)}T` +
    hms(w.hour, w.minute, w.second) +
    fraction(ns) +
    'Z'
  );
}

/** Every text the card shows of one instant in one zone. */
export function inZone(ns: Instant, zone: string, hour12 = false): ZoneDisplay {
  const ms = toMs(ns);
  const w = wallTime(ms, zone);
  const off = offsetSeconds(ms, zone);
  const frac = fraction(ns);
  const abbr = zoneAbbr(ms, zone);
  const offset = formatOffset(off);
  const time24 = hms(w.hour, w.minute, w.second);
  const ampm = hour12 ? (w.hour < 12 ? 'AM' : 'PM') : '';
  const time = hour12 ? `${w.hour % 12 || 12}:${pad(w.minute, 2)}:${pad(w.second, 2)}` : time24;
  const wd3 = WD3[w.weekday ?? -1] ?? '';
  const mon3 = MON3[w.month - 1] ?? '';
  const date = `${year4(w.year)}-${pad(w.month, 2)}-${pad(w.day, 2)}`;
  return {
    zone,
    offset,
    gmt: gmtLabel(off),
    abbr,
    time,
    frac,
    ampm,
    dateLong: `${wd3}, ${mon3} ${w.day}, ${w.year}`,
    dateFull: `${WD_LONG[w.weekday ?? -1] ?? ''}, ${MON_LONG[w.month - 1] ?? ''} ${w.day}, ${w.year}`,
    short: `${mon3} ${w.day}, ${time}${ampm ? ' ' + ampm : ''}`,
    iso: `${date}T${time24}${frac}${zone === 'UTC' ? 'Z' : offset}`,
    sql: `${date} ${time24}${frac}`,
    rfc2822: `${wd3}, ${pad(w.day, 2)} ${mon3} ${w.year} ${time24} ${formatOffset(off, { colon: false })}`,
    dayKey: w.year * 10000 + w.month * 100 + w.day,
  };
}

/** The instant in the four epoch units, each floored. */
export function epochs(ns: Instant): EpochStrings {
  return {
    s: floorDiv(ns, NS_PER_S).toString(),
    ms: floorDiv(ns, NS_PER_MS).toString(),
    us: floorDiv(ns, 1000n).toString(),
    ns: ns.toString(),
  };
}

type RelUnit = 'second' | 'minute' | 'hour' | 'day' | 'month' | 'year';

// Words for the nearest day, month and year, as people say them.
const NEAR: Partial<Record<RelUnit, [string, string]>> = {
  day: ['yesterday', 'tomorrow'],
  month: ['last month', 'next month'],
  year: ['last year', 'next year'],
};

function grouped(n: number): string {
  return String(n).replace(/\B(?=(\d{3})+$)/g, ',');
}

/** "in 5 minutes", "yesterday", "3 years ago", "now". */
export function relative(ns: Instant, now: number = Date.now()): string {
  const diff = (toMs(ns) - now) / 1000;
  const a = Math.abs(diff);
  if (!(a >= 5)) return 'now';
  let unit: RelUnit;
  let per: number;
  if (a < 45) [unit, per] = ['second', 1];
  else if (a < 2700) [unit, per] = ['minute', 60];
  else if (a < 64_800) [unit, per] = ['hour', 3600];
  else if (a < 2_246_400) [unit, per] = ['day', 86_400];
  else if (a < 27_648_000) [unit, per] = ['month', 2_630_016];
  else [unit, per] = ['year', 31_557_600];
  // Halves go up: 1.5 gives 2, -1.5 gives -1.
  const n = Math.floor(diff / per + 0.5);
  const near = NEAR[unit];
  if (near && n === -1) return near[0];
  if (near && n === 1) return near[1];
  const abs = Math.abs(n);
  const words = `${grouped(abs)} ${unit}${abs === 1 ? '' : 's'}`;
  return n < 0 ? `${words} ago` : `in ${words}`;
}

/** The eight ready-made texts to copy, display being the instant in the display zone. */
export function copyRows(ns: Instant, display: ZoneDisplay): CopyRow[] {
  const e = epochs(ns);
  return [
    { id: 's', label: 'Unix seconds', value: e.s },
    { id: 'ms', label: 'Milliseconds', value: e.ms },
    { id: 'us', label: 'Microseconds', value: e.us },
    { id: 'ns', label: 'Nanoseconds', value: e.ns },
    { id: 'iso-utc', label: 'ISO 8601 UTC', value: isoUtc(ns) },
    {
      id: 'iso',
      label: 'ISO 8601 ' + (display.zone === 'UTC' ? 'UTC' : display.offset),
      value: display.iso,
    },
    { id: 'rfc2822', label: 'RFC 2822', value: display.rfc2822 },
    { id: 'sql', label: 'SQL datetime', value: display.sql },
  ];
}
