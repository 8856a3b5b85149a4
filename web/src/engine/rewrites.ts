// Texts that one of the ordinary readers takes once a detail is written the usual way: a zone
// named before the date, full-width punctuation, a minus sign that is not a hyphen.
import type { Fragment, Recogniser, ResolvedOptions } from './types.ts';
import { FORMATS } from './formats.ts';

function firstReading(text: string, opts: ResolvedOptions): Fragment | undefined {
  for (const recognise of FORMATS) {
    const f = recognise(text, opts);
    if (f && f.candidates.length > 0) return f;
  }
  return undefined;
}

const ZONE_PREFIX = /^(utc|gmt)\s*:\s*(\S.*)$/i;

/** "UTC: 2024-11-05 08:00:00": the zone named first is the date's zone. */
export const readZonePrefix: Recogniser = (text, opts) => {
  const m = ZONE_PREFIX.exec(text);
  // Moved behind the date, a zone that the date contradicts is reported like any other pair of
  // designators that disagree.
  return m ? firstReading(`${m[2]} ${m[1]!.toUpperCase()}`, opts) : undefined;
};

const FULL_WIDTH = /[\uff01-\uff5e]/g;

/** "２０２４－１１－０５": full-width forms of ASCII characters. */
export const readFullWidth: Recogniser = (text, opts) => {
  if (!FULL_WIDTH.test(text)) return undefined;
  const ascii = text.replace(FULL_WIDTH, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0));
  return firstReading(ascii, opts);
};

/** "−1730793600": a negative epoch written with the minus sign U+2212. */
export const readMinusSign: Recogniser = (text, opts) =>
  /^\u2212\d/.test(text) ? firstReading(`-${text.slice(1)}`, opts) : undefined;
