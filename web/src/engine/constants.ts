import type { Unit } from './types.ts';

/** Exclusive bound of valid instants, either sign: 100,000,000 days around 1970, in ns. */
export const MAX_NS = 8_640_000_000_000_000_000_000n;
export const NS_PER_MS = 1_000_000n;
/** 1990-01-01T00:00:00Z in epoch ms: the first instant a bare number is believed to mean. */
export const PLAUSIBLE_FROM = 631_152_000_000;
/** 2100-01-01T00:00:00Z in epoch ms: the first instant no longer believed. */
export const PLAUSIBLE_TO = 4_102_444_800_000;

export const UNITS: readonly Unit[] = ['s', 'ms', 'us', 'ns'];

export const UNIT_NS: Readonly<Record<Unit, bigint>> = {
  s: 1_000_000_000n,
  ms: 1_000_000n,
  us: 1_000n,
  ns: 1n,
};

export const UNIT_SHORT: Readonly<Record<Unit, string>> = {
  s: 's',
  ms: 'ms',
  us: '\u00b5s',
  ns: 'ns',
};

export const UNIT_LABEL: Readonly<Record<Unit, string>> = {
  s: 'Unix seconds',
  ms: 'Unix milliseconds',
  us: 'Unix microseconds',
  ns: 'Unix nanoseconds',
};
