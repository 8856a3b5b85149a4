// The bounds every reading is checked against. A leaf: the number, date and identifier readers
// all import it, and it imports none of them.
import type { Instant } from './types.ts';
import { MAX_NS, NS_PER_MS, PLAUSIBLE_FROM, PLAUSIBLE_TO } from './constants.ts';

export function inRange(ns: Instant): boolean {
  return ns > -MAX_NS && ns < MAX_NS;
}

const PLAUSIBLE_FROM_MS = BigInt(PLAUSIBLE_FROM);
const PLAUSIBLE_TO_MS = BigInt(PLAUSIBLE_TO);

/** Between 1990 and 2100: what a bare number in a log most likely means. */
export function plausible(ns: Instant): boolean {
  const ms = ns / NS_PER_MS; // truncates towards zero
  return ms >= PLAUSIBLE_FROM_MS && ms < PLAUSIBLE_TO_MS;
}
