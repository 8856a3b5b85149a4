// Checks the calendar fields and the time of day that a date text gave, before anything is
// placed on the time line.
import { daysInMonth } from '../zone.ts';
import type { Precision, WallFields } from '../types.ts';

/** The five captures of the TIME_PARTS fragment: hour, minute, second, fraction, a/p marker. */
export type TimeParts = readonly [
  hour?: string,
  minute?: string,
  second?: string,
  fraction?: string,
  ampm?: string,
];

export const MONTHS = [
  'jan',
  'feb',
  'mar',
  'apr',
  'may',
  'jun',
  'jul',
  'aug',
  'sep',
  'oct',
  'nov',
  'dec',
] as const;

/** The weekdays' three-letter names in lower case, Sunday first (as Date counts them). */
export const WEEKDAYS = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'] as const;

/** 1 to 12 for a month name (only its first three letters count), 0 for anything else. */
export function monthNum(name: string): number {
  return (MONTHS as readonly string[]).indexOf(name.slice(0, 3).toLowerCase()) + 1;
}

const FRACTION_PRECISION: readonly Precision[] = [
  'ms',
  'ms',
  'ms',
  'us',
  'us',
  'us',
  'ns',
  'ns',
  'ns',
];

export function makeFields(
  year: number,
  month: number,
  day: number,
  time: TimeParts = [],
): WallFields | undefined {
  if (!(month >= 1 && month <= 12) || !(day >= 1 && day <= daysInMonth(year, month))) {
    return undefined;
  }
  const notes: string[] = [];
  const f = {
    year,
    month,
    day,
    hour: 0,
    minute: 0,
    second: 0,
    ms: 0,
    subMs: 0,
    precision: 'day' as Precision,
    notes,
  };
  const [hour, minute, second, fraction, ampm] = time;
  if (hour !== undefined) {
    f.hour = Number(hour);
    f.minute = Number(minute ?? 0);
    f.precision = 'min';
  }
  if (second !== undefined) {
    f.second = Number(second);
    f.precision = 's';
  }
  if (fraction) {
    const ns = Number(fraction.slice(0, 9).padEnd(9, '0'));
    f.ms = Math.floor(ns / 1_000_000);
    f.subMs = ns % 1_000_000;
    f.precision = FRACTION_PRECISION[Math.min(fraction.length, 9) - 1] ?? 'ns';
  }
  if (ampm !== undefined) {
    if (f.hour < 1 || f.hour > 12) return undefined;
    f.hour = (f.hour % 12) + (ampm.toLowerCase() === 'p' ? 12 : 0);
  }
  if (f.hour > 23 || f.minute > 59 || f.second > 60) return undefined;
  if (f.second === 60) {
    f.second = 59;
    f.notes.push('Leap second :60 shown as :59');
  }
  return f;
}

/** Adds a note to fields read from text, when there are fields. */
export function addNote(f: WallFields | undefined, note: string): void {
  if (f) (f.notes ??= []).push(note);
}

/** Two-digit years pivot at 69, as the Unix tools do; other lengths are taken as written. */
export function expandYear(digits: string): number {
  const n = Number(digits);
  if (digits.length !== 2) return n;
  return n <= 68 ? 2000 + n : 1900 + n;
}

/** The calendar day after the given one (months and years roll over). */
export function nextDate(year: number, month: number, day: number): [number, number, number] {
  if (day < daysInMonth(year, month)) return [year, month, day + 1];
  return month < 12 ? [year, month + 1, 1] : [year + 1, 1, 1];
}
