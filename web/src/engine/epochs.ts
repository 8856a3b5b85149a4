// Numbers counted from other epochs than 1970: Windows FILETIME and Active Directory times,
// .NET ticks, Chrome/WebKit times, Apple Cocoa seconds, Excel serial days, Julian days, and
// the creation times of Discord and Twitter snowflakes. Each is a reading of its own beside
// the Unix ones; one is preferred only where its shape is its own and the Unix reading of the
// same digits falls nowhere near now.
import type { Candidate, CandidateId, ResolvedOptions } from './types.ts';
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

interface Reading {
  id: CandidateId;
  short: string;
  label: string;
  ns: bigint;
  precision: Candidate['precision'];
  detail?: string;
}

function within(ns: bigint, now: number, before: bigint, after: bigint): boolean {
  const at = BigInt(Math.floor(now)) * NS_PER_MS;
  return ns >= at - before && ns <= at + after;
}

function near(ns: bigint, now: number): boolean {
  return within(ns, now, NEAR_BEFORE, NEAR_AFTER);
}

/** The fraction as nanoseconds of one unit of `unitNs`. */
function fractionOf(frac: string | undefined, unitNs: bigint): bigint {
  if (!frac) return 0n;
  const digits = frac.slice(0, 18).padEnd(18, '0');
  return (BigInt(digits) * unitNs) / 10n ** 18n;
}

function candidate(r: Reading, opts: ResolvedOptions): Candidate | undefined {
  if (!inRange(r.ns)) return undefined;
  const c: Candidate = {
    id: r.id,
    short: r.short,
    label: r.label,
    ns: r.ns,
    precision: r.precision,
    notes: [],
    confident: near(r.ns, opts.now),
  };
  if (r.detail !== undefined) c.detail = r.detail;
  return c;
}

/** An Excel serial is a wall date and time with no zone: it is read on the options' clock. */
function excel(n: NumberText, opts: ResolvedOptions): Candidate | undefined {
  const days = Number(n.whole);
  // Serial 60 is the 29 February 1900 that Excel counts but that never was; only later
  // serials, where Excel and the calendar agree again, are read.
  if (days <= 60) return undefined;
  const dayMs = utcMs(1970, 1, 1) + (days - EXCEL_1970) * 86_400_000;
  const date = new Date(dayMs);
  const ofDay = Number(fractionOf(n.frac, NS_PER_DAY) / 1_000_000n);
  const sec = Math.round(ofDay / 1000);
  const time = [
    String(Math.floor(sec / 3600) % 24),
    String(Math.floor(sec / 60) % 60),
    String(sec % 60),
  ] as const;
  const fields = makeFields(
    date.getUTCFullYear(),
    date.getUTCMonth() + 1,
    date.getUTCDate(),
    n.frac ? time : [],
  );
  if (!fields || sec >= 86_400) return undefined;
  const c = dateCandidate(fields, EMPTY_TAIL, opts, {
    id: 'excel',
    short: 'Excel',
    label: 'Excel serial date',
  });
  if (c) c.confident = c.confident && near(c.ns, opts.now);
  return c;
}

/** The readings offered so far, and which one is preferred (-1 for none). */
interface Offered {
  readings: Candidate[];
  preferred: number;
  unixNs: bigint | undefined;
  now: number;
}

/** Adds a reading near now; a distinctive one is preferred when the Unix reading is far off. */
function offer(out: Offered, c: Candidate | undefined, distinctive: boolean): void {
  // a reading far from now is no reading worth offering
  if (!c || !c.confident) return;
  out.readings.push(c);
  if (distinctive && out.preferred < 0 && unixFar(out.unixNs, out.now)) {
    out.preferred = out.readings.length - 1;
  }
}

/**
 * The Unix reading gives way only when it falls outside the plausible years or more than
 * UNIX_FAR from now: .NET ticks of these decades read as Unix nanoseconds of 1990.
 */
function unixFar(unixNs: bigint | undefined, now: number): boolean {
  return unixNs === undefined || !plausible(unixNs) || !within(unixNs, now, UNIX_FAR, UNIX_FAR);
}

/**
 * The other epochs' readings of an unsigned number, and which of them, if any, is to be
 * preferred to the Unix reading (whose instant is `unixNs`).
 */
export function otherEpochs(
  n: NumberText,
  unixNs: bigint | undefined,
  opts: ResolvedOptions,
): { readings: Candidate[]; preferred: number } {
  const len = significantLength(n.int);
  const frac = n.frac;
  const out: Offered = { readings: [], preferred: -1, unixNs, now: opts.now };
  const integer = frac === undefined;

  if (integer && (len === 17 || len === 18)) {
    offer(
      out,
      candidate(
        {
          id: 'filetime',
          short: 'FILETIME',
          label: 'Windows FILETIME',
          ns: (n.whole - FILETIME_1970) * 100n,
          precision: 'ns',
        },
        opts,
      ),
      true,
    );
  }
  if (integer && len === 18) {
    offer(
      out,
      candidate(
        {
          id: 'dotnet',
          short: 'ticks',
          label: '.NET ticks',
          ns: (n.whole - TICKS_1970) * 100n,
          precision: 'ns',
        },
        opts,
      ),
      true,
    );
  }
  if (integer && (len === 16 || len === 17)) {
    offer(
      out,
      candidate(
        {
          id: 'webkit',
          short: 'WebKit',
          label: 'Chrome/WebKit time',
          ns: (n.whole - WEBKIT_1970) * 1000n,
          precision: 'us',
        },
        opts,
      ),
      true,
    );
  }
  if (integer && len >= 17 && len <= 19) {
    // Discord's ids have 17 digits and more since 2015, Twitter's 18 and more since 2010
    for (const [short, label, epoch, least] of [
      ['Discord', 'Discord snowflake', DISCORD_EPOCH_MS, 17],
      ['Twitter', 'Twitter snowflake', TWITTER_EPOCH_MS, 18],
    ] as const) {
      if (len < least) continue;
      const ms = (n.whole >> 22n) + epoch;
      // a snowflake's time lies after its service began and not in the future
      if (ms > BigInt(Math.floor(opts.now)) + 86_400_000n) continue;
      const c = candidate(
        {
          id: 'snowflake',
          short,
          label,
          ns: ms * NS_PER_MS,
          precision: 'ms',
          detail: 'creation time',
        },
        opts,
      );
      offer(out, c, false);
    }
  }
  if (len === 9) {
    offer(
      out,
      candidate(
        {
          id: 'cocoa',
          short: 'Cocoa',
          label: 'Apple Cocoa seconds',
          ns: (n.whole + COCOA_2001) * NS_PER_S + fractionOf(frac, NS_PER_S),
          precision: frac === undefined ? 's' : 'ms',
        },
        opts,
      ),
      false,
    );
  }
  if (len === 5) offer(out, excel(n, opts), frac !== undefined);
  if (len === 7) {
    // (JD − 2440587.5) days, kept whole by counting tenths of a day for the half
    const exact = ((n.whole * 10n - JD_1970_X10) * NS_PER_DAY) / 10n + fractionOf(frac, NS_PER_DAY);
    // a day's fraction is written to some decimals, which reach the second but rarely an
    // exact one: the reading is the nearest second
    const ns = ((exact + NS_PER_S / 2n) / NS_PER_S) * NS_PER_S;
    const noon = candidate(
      { id: 'julian', short: 'JD', label: 'Julian day', ns, precision: 's' },
      opts,
    );
    // Astronomers' days begin at noon; PostgreSQL's julian and others begin theirs at
    // midnight, half a day later. Neither is sure enough to show unasked.
    const midnight = candidate(
      {
        id: 'julian',
        short: 'JD 0h',
        label: 'Julian day from midnight',
        ns: ns - NS_PER_DAY / 2n,
        precision: 's',
      },
      opts,
    );
    for (const c of [noon, midnight]) {
      if (!c) continue;
      c.notes.push('Julian days are counted from noon and, in some programs, from midnight');
    }
    offer(out, noon, frac !== undefined);
    offer(out, midnight, false);
    for (const c of [noon, midnight]) if (c) c.confident = false;
  }
  return { readings: out.readings, preferred: out.preferred };
}
