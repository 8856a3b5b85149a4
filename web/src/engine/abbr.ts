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

/** The readings of an abbreviation given in capitals, or undefined for an unknown one. */
export function abbrReadings(abbr: string): readonly AbbrReading[] | undefined {
  return Object.hasOwn(ABBR, abbr) ? ABBR[abbr] : undefined;
}

/** The reading chosen by the zone the text is read in: the first whose pattern matches, else the default. */
export function pickReading(
  readings: readonly AbbrReading[],
  readingZone: string,
): AbbrReading | undefined {
  return readings.find((r) => r.zone?.test(readingZone)) ?? readings[0];
}
