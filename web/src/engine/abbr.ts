// Zone abbreviations as people write them after a time. A few letters mean different
// offsets in different parts of the world; for those the reading zone picks the reading.

export interface AbbrReading {
  /** Seconds east of UTC. */
  readonly sec: number;
  /** Spelled-out name, kept only where the abbreviation has more than one reading. */
  readonly name?: string;
  /** The reading zone must match this for the reading to be chosen (never on the default). */
  readonly zone?: RegExp;
}

const one = (sec: number): readonly AbbrReading[] => [{ sec }];

export const ABBR: Readonly<Record<string, readonly AbbrReading[]>> = Object.freeze({
  UTC: one(0),
  GMT: one(0),
  UT: one(0),
  Z: one(0),
  EST: one(-18000),
  EDT: one(-14400),
  CDT: one(-18000),
  MST: one(-25200),
  MDT: one(-21600),
  PST: one(-28800),
  PDT: one(-25200),
  AKST: one(-32400),
  AKDT: one(-28800),
  HST: one(-36000),
  WET: one(0),
  WEST: one(3600),
  CET: one(3600),
  CEST: one(7200),
  EET: one(7200),
  EEST: one(10800),
  MSK: one(10800),
  JST: one(32400),
  KST: one(32400),
  HKT: one(28800),
  SGT: one(28800),
  AWST: one(28800),
  ACST: one(34200),
  ACDT: one(37800),
  AEST: one(36000),
  AEDT: one(39600),
  NZST: one(43200),
  NZDT: one(46800),
  CST: [
    { sec: -21600, name: 'US Central Standard Time' },
    {
      sec: 28800,
      name: 'China Standard Time',
      zone: /^Asia\/(Shanghai|Chongqing|Harbin|Urumqi|Hong_Kong|Macau|Taipei)$/,
    },
  ],
  IST: [
    { sec: 19800, name: 'India Standard Time' },
    { sec: 7200, name: 'Israel Standard Time', zone: /^Asia\/(Jerusalem|Tel_Aviv)$/ },
    { sec: 3600, name: 'Irish Standard Time', zone: /^Europe\/Dublin$/ },
  ],
  BST: [
    { sec: 3600, name: 'British Summer Time' },
    { sec: 21600, name: 'Bangladesh Standard Time', zone: /^Asia\/Dhaka$/ },
  ],
  AST: [
    { sec: -14400, name: 'Atlantic Standard Time' },
    {
      sec: 10800,
      name: 'Arabia Standard Time',
      zone: /^Asia\/(Riyadh|Baghdad|Kuwait|Qatar|Bahrain|Aden)$/,
    },
  ],
});

/**
 * Abbreviations common in server logs, each with one reading. They count only when written in
 * capitals: in lower case several of them are ordinary words (cat, eat, art, wit, pet, cot).
 */
export const LOG_ABBR: Readonly<Record<string, readonly AbbrReading[]>> = Object.freeze({
  WIB: one(25200),
  WITA: one(28800),
  WIT: one(32400),
  PHT: one(28800),
  ICT: one(25200),
  PKT: one(18000),
  MYT: one(28800),
  NPT: one(20700),
  SAST: one(7200),
  EAT: one(10800),
  WAT: one(3600),
  CAT: one(7200),
  ART: one(-10800),
  BRT: one(-10800),
  COT: one(-18000),
  PET: one(-18000),
});

/** The readings of an abbreviation given in capitals, or undefined for an unknown one. */
export function abbrReadings(abbr: string): readonly AbbrReading[] | undefined {
  if (Object.hasOwn(ABBR, abbr)) return ABBR[abbr];
  return Object.hasOwn(LOG_ABBR, abbr) ? LOG_ABBR[abbr] : undefined;
}

/** True when the word, as written, names an abbreviation of either table. */
export function isAbbr(word: string): boolean {
  return Object.hasOwn(ABBR, word.toUpperCase()) || Object.hasOwn(LOG_ABBR, word);
}

/** The reading chosen by the zone the text is read in: the first whose pattern matches, else the default. */
export function pickReading(
  readings: readonly AbbrReading[],
  readingZone: string,
): AbbrReading | undefined {
  return readings.find((r) => r.zone?.test(readingZone)) ?? readings[0];
}
