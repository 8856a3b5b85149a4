// Numbers counted from other epochs than 1970: Windows FILETIME and Active Directory times,
// .NET ticks, Chrome/WebKit times, Apple Cocoa seconds, Excel serial days, Julian days, and
// the creation times of Discord and Twitter snowflakes. Each is a reading of its own beside
// the Unix ones; one is preferred only where its shape is its own and the Unix reading of the
// same digits falls nowhere near now.
import type { Candidate, CandidateId, Precision, ResolvedOptions } from './types.ts';
import { NS_PER_MS } from './constants.ts';
import { inRange, plausible } from './range.ts';
import { utcMs } from './zone.ts';
import { makeFields } from './dates/fields.ts';
import { dateCandidate, EMPTY_TAIL } from './dates/candidate.ts';

const NS_PER_S = 1_000_000_000n;
const NS_PER_DAY = 86_400n * NS_PER_S;
const YEAR_NS = 31_556_952n * NS_PER_S;
/** How far from now a reading may lie and still be taken for the one meant. */
const NEAR_BEFORE = 40n * YEAR_NS;
const NEAR_AFTER = 20n * YEAR_NS;
const UNIX_FAR = 20n * YEAR_NS;

/** 100-ns intervals from 1601-01-01 (FILETIME) and from 0001-01-01 (.NET) to 1970. */
const FILETIME_1970 = 116_444_736_000_000_000n;
const TICKS_1970 = 621_355_968_000_000_000n;
/** Microseconds from 1601-01-01 to 1970 (Chrome and WebKit). */
const WEBKIT_1970 = 11_644_473_600_000_000n;
/** Seconds from 1970 to 2001-01-01 (Cocoa's reference date). */
const COCOA_2001 = 978_307_200n;
/** Julian day of 1970-01-01T00:00:00Z. */
const JD_1970_X10 = 24_405_875n;
/** Excel's day 25569 is 1970-01-01 in its 1900 date system. */
const EXCEL_1970 = 25_569;
const DISCORD_EPOCH_MS = 1_420_070_400_000n;
const TWITTER_EPOCH_MS = 1_288_834_974_657n;

/** How many digits of a run of digits count: leading zeros do not, but a lone 0 does. */
export function significantLength(digits: string): number {
  let i = 0;
  while (i < digits.length - 1 && digits.charCodeAt(i) === 0x30) i++;
  return digits.length - i;
}

/** The parts of an unsigned number that the Unix reading found. */
export interface NumberText {
  /** The integer digits as written. */
  int: string;
  whole: bigint;
  /** The fraction digits, or undefined. */
  frac: string | undefined;
}

/** The fraction as nanoseconds of one unit of `unitNs`, cut to whole nanoseconds. */
function fractionOf(frac: string | undefined, unitNs: bigint): bigint {
  if (!frac) return 0n;
  const digits = frac.slice(0, 18).padEnd(18, '0');
  return (BigInt(digits) * unitNs) / 10n ** 18n;
}

function fractionPrecision(len: number): Precision {
  return len <= 3 ? 'ms' : len <= 6 ? 'us' : 'ns';
}

/**
 * What a count of days with a fraction of `len` digits resolves to: the step of time that
 * its last digit stands for, widened to a power of ten of nanoseconds, and the precision that
 * step gives. Ten decimals of a day are some 9 µs: the reading is rounded to 10 µs and is
 * precise to the microsecond; eight are some 0.9 ms.
 */
function dayFractionStep(len: number): { step: bigint; precision: Precision } {
  let step = 1n;
  const resolution = NS_PER_DAY / 10n ** BigInt(Math.min(len, 18));
  while (step < resolution) step *= 10n;
  if (step >= NS_PER_S) return { step: NS_PER_S, precision: 's' };
  return { step, precision: step >= NS_PER_MS ? 'ms' : step >= 1000n ? 'us' : 'ns' };
}

/** The nanoseconds of a day's fraction, to the nearest step that its digits resolve. */
function dayFraction(frac: string, step: bigint): bigint {
  const digits = BigInt(frac.slice(0, 18).padEnd(18, '0'));
  const scale = 10n ** 18n * step;
  return ((digits * NS_PER_DAY + scale / 2n) / scale) * step;
}

/** What one row makes of a number: its readings, before they are judged for nearness. */
type Read = (n: NumberText, opts: ResolvedOptions) => (Candidate | undefined)[];

interface Epoch {
  /** Significant digit counts the count is written with. */
  readonly digits: readonly number[];
  /** Read only without a fraction. */
  readonly integer: boolean;
  /**
   * Whether the reading's shape is its own, so that it is preferred when the Unix reading of
   * the digits is far from now; a function where that depends on the number.
   */
  readonly distinctive: boolean | ((n: NumberText) => boolean);
  /** Shown, when near now, only as a reading to switch to, never sure enough by itself. */
  readonly unsure?: boolean;
  readonly read: Read;
}

function made(
  id: CandidateId,
  short: string,
  label: string,
  ns: bigint,
  precision: Precision,
  detail?: string,
): Candidate | undefined {
  if (!inRange(ns)) return undefined;
  const c: Candidate = { id, short, label, ns, precision, notes: [], confident: false };
  if (detail !== undefined) c.detail = detail;
  return c;
}

/** A count of some unit from some epoch, written as an integer. */
function count(
  id: CandidateId,
  short: string,
  label: string,
  ns: (whole: bigint) => bigint,
  precision: Precision,
): Read {
  return (n) => [made(id, short, label, ns(n.whole), precision)];
}

/** A snowflake's time: milliseconds since its service's epoch in the bits above the 22nd. */
function snowflake(short: string, label: string, epochMs: bigint): Read {
  return (n, opts) => {
    const ms = (n.whole >> 22n) + epochMs;
    // a snowflake's time lies after its service began and not in the future
    if (ms > BigInt(Math.floor(opts.now)) + 86_400_000n) return [];
    return [made('snowflake', short, label, ms * NS_PER_MS, 'ms', 'creation time')];
  };
}

/** An Excel serial is a wall date and time with no zone: it is read on the options' clock. */
const excel: Read = (n, opts) => {
  const days = Number(n.whole);
  // Serial 60 is the 29 February 1900 that Excel counts but that never was; only later
  // serials, where Excel and the calendar agree again, are read.
  if (days <= 60) return [];
  const date = new Date(utcMs(1970, 1, 1) + (days - EXCEL_1970) * 86_400_000);
  let time: readonly string[] = [];
  if (n.frac) {
    const { step, precision } = dayFractionStep(n.frac.length);
    const ofDay = dayFraction(n.frac, step);
    if (ofDay >= NS_PER_DAY) return [];
    const sec = Number(ofDay / NS_PER_S);
    const nanos = String(ofDay % NS_PER_S).padStart(9, '0');
    const places = precision === 's' ? 0 : precision === 'ms' ? 3 : precision === 'us' ? 6 : 9;
    time = [
      String(Math.floor(sec / 3600)),
      String(Math.floor(sec / 60) % 60),
      String(sec % 60),
      nanos.slice(0, places),
    ];
  }
  const fields = makeFields(
    date.getUTCFullYear(),
    date.getUTCMonth() + 1,
    date.getUTCDate(),
    time as [string?, string?, string?, string?],
  );
  return [
    dateCandidate(fields, EMPTY_TAIL, opts, {
      id: 'excel',
      short: 'Excel',
      label: 'Excel serial date',
    }),
  ];
};

const JULIAN_NOTE = 'Julian days are counted from noon and, in some programs, from midnight';

/**
 * (JD − 2440587.5) days, kept whole by counting tenths of a day for the half. Astronomers'
 * days begin at noon; PostgreSQL's julian and others begin theirs at midnight, half a day
 * later.
 */
function julian(fromMidnight: boolean): Read {
  return (n) => {
    let ns = ((n.whole * 10n - JD_1970_X10) * NS_PER_DAY) / 10n;
    let precision: Precision = 's';
    if (n.frac) {
      const step = dayFractionStep(n.frac.length);
      ns += dayFraction(n.frac, step.step);
      precision = step.precision;
    }
    const c = fromMidnight
      ? made('julian', 'JD 0h', 'Julian day from midnight', ns - NS_PER_DAY / 2n, precision)
      : made('julian', 'JD', 'Julian day', ns, precision);
    c?.notes.push(JULIAN_NOTE);
    return [c];
  };
}

const withFraction = (n: NumberText): boolean => n.frac !== undefined;

/** The other epochs, in the order their readings follow the Unix ones. */
const EPOCHS: readonly Epoch[] = [
  {
    digits: [17, 18],
    integer: true,
    distinctive: true,
    read: count(
      'filetime',
      'FILETIME',
      'Windows FILETIME',
      (w) => (w - FILETIME_1970) * 100n,
      'ns',
    ),
  },
  {
    digits: [18],
    integer: true,
    distinctive: true,
    read: count('dotnet', 'ticks', '.NET ticks', (w) => (w - TICKS_1970) * 100n, 'ns'),
  },
  {
    digits: [16, 17],
    integer: true,
    distinctive: true,
    read: count('webkit', 'WebKit', 'Chrome/WebKit time', (w) => (w - WEBKIT_1970) * 1000n, 'us'),
  },
  // Discord's ids have 17 digits and more since 2015, Twitter's 18 and more since 2010
  {
    digits: [17, 18, 19],
    integer: true,
    distinctive: false,
    read: snowflake('Discord', 'Discord snowflake', DISCORD_EPOCH_MS),
  },
  {
    digits: [18, 19],
    integer: true,
    distinctive: false,
    read: snowflake('Twitter', 'Twitter snowflake', TWITTER_EPOCH_MS),
  },
  {
    digits: [9],
    integer: false,
    distinctive: false,
    read: (n) => [
      made(
        'cocoa',
        'Cocoa',
        'Apple Cocoa seconds',
        (n.whole + COCOA_2001) * NS_PER_S + fractionOf(n.frac, NS_PER_S),
        n.frac === undefined ? 's' : fractionPrecision(n.frac.length),
      ),
    ],
  },
  { digits: [5], integer: false, distinctive: withFraction, read: excel },
  { digits: [7], integer: false, distinctive: withFraction, unsure: true, read: julian(false) },
  { digits: [7], integer: false, distinctive: false, unsure: true, read: julian(true) },
];

/** The rows of EPOCHS by the digit counts they read, in their order. */
const BY_DIGITS = new Map<number, Epoch[]>();
for (const e of EPOCHS) {
  for (const n of e.digits) BY_DIGITS.set(n, [...(BY_DIGITS.get(n) ?? []), e]);
}

/**
 * The Unix reading gives way only when it falls outside the plausible years or more than
 * UNIX_FAR from now: .NET ticks of these decades read as Unix nanoseconds of 1990.
 */
function unixFar(unixNs: bigint | undefined, at: bigint): boolean {
  return (
    unixNs === undefined || !plausible(unixNs) || unixNs < at - UNIX_FAR || unixNs > at + UNIX_FAR
  );
}

/**
 * The other epochs' readings of an unsigned number near now, and which of them, if any, is to
 * be preferred to the Unix reading (whose instant is `unixNs`).
 */
export function otherEpochs(
  n: NumberText,
  unixNs: bigint | undefined,
  opts: ResolvedOptions,
): { readings: Candidate[]; preferred: number } {
  const readings: Candidate[] = [];
  let preferred = -1;
  let at: bigint | undefined;
  for (const e of BY_DIGITS.get(significantLength(n.int)) ?? []) {
    if (e.integer && n.frac !== undefined) continue;
    for (const c of e.read(n, opts)) {
      at ??= BigInt(Math.floor(opts.now)) * NS_PER_MS;
      // a reading far from now is no reading worth offering
      if (!c || c.ns < at - NEAR_BEFORE || c.ns > at + NEAR_AFTER) continue;
      const distinctive = typeof e.distinctive === 'function' ? e.distinctive(n) : e.distinctive;
      c.confident = e.unsure !== true;
      readings.push(c);
      if (distinctive && preferred < 0 && unixFar(unixNs, at)) preferred = readings.length - 1;
    }
  }
  return { readings, preferred };
}
