// ISO 8601's other calendar dates: the ordinal date, a year and the day of that year
// ("2024-308", date's %Y-%j), and the week date, a week-numbering year, its week and the day
// of the week ("2025-W05-6", date's %G-W%V-%u), each with an optional time and zone.
import type { Recogniser } from '../types.ts';
import { daysFromCivil, isLeapYear } from '../zone.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { makeFields } from './fields.ts';
import { TIME_PARTS, timeParts } from './fragments.ts';
import { dateCandidate } from './candidate.ts';

export const ISO_ORDINAL = new RegExp(`^(\\d{4})-?(\\d{3})(?:(?:t|\\s+)${TIME_PARTS})?(.*)$`, 'i');
export const ISO_WEEK = new RegExp(
  `^(\\d{4})-?w(\\d{2})-?([1-7])(?:(?:t|\\s+)${TIME_PARTS})?(.*)$`,
  'i',
);

const MS_PER_DAY = 86_400_000;

/** The calendar date `days` after 1970-01-01. */
function civil(days: number): [number, number, number] {
  const d = new Date(days * MS_PER_DAY);
  return [d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate()];
}

export const readIsoOrdinal: Recogniser = (text, opts) => {
  const m = ISO_ORDINAL.exec(text);
  // Without a dash the seven digits are a number, read as such long before this
  if (!m || !text.slice(0, 5).includes('-')) return undefined;
  const year = Number(m[1]);
  const day = Number(m[2]);
  if (day < 1 || day > (isLeapYear(year) ? 366 : 365)) return undefined;
  const tail = parseZoneTail(m[8] ?? '', opts);
  if (!tail) return undefined;
  const [y, mo, d] = civil(daysFromCivil(year, 1, 1) + day - 1);
  const c = dateCandidate(makeFields(y, mo, d, timeParts(m, 3)), tail, opts, {
    label: 'ISO 8601 ordinal date',
  });
  return c && { candidates: [c], primary: 0 };
};

export const readIsoWeek: Recogniser = (text, opts) => {
  const m = ISO_WEEK.exec(text);
  if (!m) return undefined;
  const year = Number(m[1]);
  const week = Number(m[2]);
  const weekday = Number(m[3]);
  // Week 1 is the one that holds 4 January; a year has 53 weeks when it begins on a Thursday,
  // or on a Wednesday in a leap year.
  const jan4 = daysFromCivil(year, 1, 4);
  const monday = jan4 - ((((jan4 + 3) % 7) + 7) % 7); // 1970-01-01 was a Thursday
  const dec28 = daysFromCivil(year, 12, 28);
  const weeks = Math.floor((dec28 - monday) / 7) + 1;
  if (week < 1 || week > weeks) return undefined;
  const tail = parseZoneTail(m[9] ?? '', opts);
  if (!tail) return undefined;
  const [y, mo, d] = civil(monday + (week - 1) * 7 + weekday - 1);
  const c = dateCandidate(makeFields(y, mo, d, timeParts(m, 4)), tail, opts, {
    label: 'ISO 8601 week date',
  });
  return c && { candidates: [c], primary: 0 };
};
