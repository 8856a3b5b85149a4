// ISO 8601 with more than nine fraction digits (some tracers write picoseconds): the fraction
// is cut to the nanosecond and the rest of the text read as usual.
import type { Recogniser } from '../types.ts';
import { readYmd } from './ymd.ts';
import { readIsoBasic } from './iso-basic.ts';

export const LONG_FRACTION =
  /^(\d{4}-\d{1,2}-\d{1,2}(?:t|\s+|_|\+)\d{1,2}:\d{2}:\d{2}[.,]\d{9}|\d{8}t\d{6}[.,]\d{9})\d+(.*)$/i;

export const readLongFraction: Recogniser = (text, opts) => {
  const m = LONG_FRACTION.exec(text);
  if (!m) return undefined;
  const cut = `${m[1]}${m[2]}`;
  const f = readYmd(cut, opts) ?? readIsoBasic(cut, opts);
  for (const c of f?.candidates ?? []) c.notes.push('Digits past the nanosecond ignored');
  return f;
};
