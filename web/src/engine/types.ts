// The engine's shared records. Instants are bigint nanoseconds since 1970-01-01T00:00:00Z.

export type Instant = bigint;

/**
 * A clock reading: a proleptic Gregorian date and a time of day. A zone's reading of an instant
 * (`wallTime`) is to the whole second and carries the weekday; a date read from text
 * (`makeFields`) carries its fraction, the finest unit the text gave and what was noticed on the
 * way; `wallToEpochMs` places any of them, reading only the date, the time and ms.
 */
export interface WallFields {
  /** Astronomical numbering: 1 BC is 0, 2 BC is -1; proleptic Gregorian. */
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  /** Milliseconds within the second; absent is 0. */
  ms?: number;
  /** Nanoseconds below the millisecond; absent is 0. */
  subMs?: number;
  /** 0 is Sunday. */
  weekday?: number;
  /** The finest unit the text gave; absent on a zone's reading, which is to the second. */
  precision?: Precision;
  /** Notes for the user on what reading the text assumed (a leap second, a two-digit year). */
  notes?: string[];
}

export type WallMark = 'gap' | 'overlap';

/** An epoch in milliseconds, with a mark when the wall time was skipped or repeated by the zone. */
export interface WallResult {
  ms: number;
  mark?: WallMark;
}

export type Unit = 's' | 'ms' | 'us' | 'ns';
export type Precision = 'day' | 'min' | 's' | 'ms' | 'us' | 'ns';
export type DateOrder = 'DMY' | 'MDY';

/**
 * What a caller hands to `parse`. Every field is optional and may hold anything: the driver
 * tolerates wrong types and falls back to the defaults.
 */
export interface ParseOptions {
  zone?: string;
  dateOrder?: string;
  numberUnit?: string;
  now?: number;
}

/**
 * The options after the driver has cleaned them; this is what recognisers receive.
 * numberUnit keeps a value that names no unit as it was given (as text), because the number
 * reader then falls back to its first reading instead of inferring one.
 */
export interface ResolvedOptions {
  zone: string;
  dateOrder: DateOrder;
  numberUnit: 'auto' | Unit | (string & {});
  now: number;
  /**
   * Set only while the search counts the timestamps of a long text: dates are then not placed
   * on their zone's clock (the dearest step), since only whether they read at all is asked.
   */
  probe?: boolean;
}

export type CandidateId =
  | 's'
  | 'ms'
  | 'us'
  | 'ns'
  | 'compact'
  | 'date'
  | 'mdy'
  | 'dmy'
  | 'objectid'
  | 'uuid'
  | 'ulid'
  | 'ksuid'
  | 'filetime'
  | 'dotnet'
  | 'webkit'
  | 'cocoa'
  | 'excel'
  | 'julian'
  | 'snowflake'
  | 'time'
  | 'now';

export type CandidateZone =
  | { kind: 'fixed'; offsetSec: number; label: string }
  | { kind: 'iana'; id: string }
  | { kind: 'assumed'; id: string };

/** One reading of the text. */
export interface Candidate {
  id: CandidateId;
  short: string;
  label: string;
  ns: Instant;
  zone?: CandidateZone;
  precision: Precision;
  notes: string[];
  confident: boolean;
  detail?: string;
}

/** What a recogniser gives: its readings and which one it prefers. */
export interface Fragment {
  candidates: Candidate[];
  primary: number;
}

/** A fragment found inside longer text. */
export interface FoundFragment extends Fragment {
  found: string;
  more: number;
}

export type Recogniser = (text: string, opts: ResolvedOptions) => Fragment | undefined;

export interface ParseResult {
  text: string;
  candidates: Candidate[];
  primary: number;
  found?: string;
  more?: number;
}

/** The display texts of one instant in one zone. */
export interface ZoneDisplay {
  zone: string;
  offset: string;
  gmt: string;
  abbr: string | undefined;
  time: string;
  frac: string;
  ampm: '' | 'AM' | 'PM';
  dateLong: string;
  dateFull: string;
  short: string;
  iso: string;
  sql: string;
  rfc2822: string;
  dayKey: number;
}

export interface EpochStrings {
  s: string;
  ms: string;
  us: string;
  ns: string;
}

export interface CopyRow {
  id: string;
  label: string;
  value: string;
}
