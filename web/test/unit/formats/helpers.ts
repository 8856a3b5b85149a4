// Shared fixtures: a fixed clock and explicit zones, so no test depends on the machine.
import { parse } from '../../../src/engine/parse.ts';
import type { Candidate, ParseResult } from '../../../src/engine/types.ts';

/** 2024-11-05T08:00:00Z */
export const NOW = 1_730_793_600_000;

export function read(
  text: string,
  zone = 'Asia/Shanghai',
  extra: { now?: number; dateOrder?: string } = {},
): ParseResult | undefined {
  return parse(text, { zone, now: NOW, ...extra });
}

export function primaryOf(r: ParseResult | undefined): Candidate | undefined {
  return r?.candidates[r.primary];
}

/** The instant of a candidate as ISO 8601 in UTC with milliseconds. */
export function iso(c: Candidate | undefined): string | undefined {
  if (!c) return undefined;
  const ms = c.ns / 1_000_000n - (c.ns % 1_000_000n < 0n ? 1n : 0n);
  return new Date(Number(ms)).toISOString();
}

export function ns(isoText: string): bigint {
  return BigInt(Date.parse(isoText)) * 1_000_000n;
}
