// The bounds every reading is checked against. A leaf: the number, date and identifier readers
// all import it, and it imports none of them.
import type { Instant } from './types.ts';
import { MAX_NS, NS_PER_MS, PLAUSIBLE_FROM, PLAUSIBLE_TO } from './constants.ts';

export function inRange(ns: Instant): boolean {
  return ns > -MAX_NS && ns < MAX_NS;
}

// The bounds in nanoseconds: both are positive whole milliseconds, so the milliseconds of ns
// (truncated towards zero) lie between them exactly when ns does, and no division is made.
const PLAUSIBLE_FROM_NS = BigInt(PLAUSIBLE_FROM) * NS_PER_MS;
const PLAUSIBLE_TO_NS = BigInt(PLAUSIBLE_TO) * NS_PER_MS;

/** Between 1990 and 2100: what a bare number in a log most likely means. */
export function plausible(ns: Instant): boolean {
  return ns >= PLAUSIBLE_FROM_NS && ns < PLAUSIBLE_TO_NS;
}
