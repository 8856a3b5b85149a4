// Texts that one of the ordinary readers takes once a detail is written the usual way: a zone
// named before the date, full-width punctuation, a minus sign that is not a hyphen. Each gives
// the text as the ordinary readers want it, or undefined when it is not of its kind.

const ZONE_PREFIX = /^(utc|gmt)\s*:\s*(\S.*)$/i;

/** "UTC: 2024-11-05 08:00:00": the zone named first is the date's zone. */
export function zoneMovedBehind(text: string): string | undefined {
  const m = ZONE_PREFIX.exec(text);
  // Moved behind the date, a zone that the date contradicts is reported like any other pair of
  // designators that disagree.
  return m ? `${m[2]} ${m[1]!.toUpperCase()}` : undefined;
}

const FULL_WIDTH = /[\uff01-\uff5e]/g;

/** "２０２４－１１－０５": full-width forms of ASCII characters. */
export function fullWidthToAscii(text: string): string | undefined {
  FULL_WIDTH.lastIndex = 0;
  if (!FULL_WIDTH.test(text)) return undefined;
  return text.replace(FULL_WIDTH, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0));
}

/** "−1730793600": a negative epoch written with the minus sign U+2212. */
export function minusToHyphen(text: string): string | undefined {
  return /^\u2212\d/.test(text) ? `-${text.slice(1)}` : undefined;
}
