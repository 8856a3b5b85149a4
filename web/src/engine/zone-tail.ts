// Reads what follows a date and time: offsets, zone names, brackets, abbreviations and
// comments, in any mix of up to eight tokens. Anything it cannot account for makes the
// whole text something other than a date, so the caller rejects it.
import { canonicalZone, formatOffset } from './zone.ts';
import { abbrReadings, isAbbr, pickReading } from './abbr.ts';
import { spelledZoneOffset } from './zone-names.ts';

export interface ZoneTail {
  offsetSec?: number;
  iana?: string;
  abbr?: string;
  label?: string;
  notes: string[];
  /**
   * Set when two designators of the same kind disagree ("Z+05:00", "PST EST"): the note that
   * says so. The last one is used, but the reading is not to be trusted unasked.
   */
  conflict?: string;
}

const MAX_TOKENS = 8;

const Z = /^z(?![a-z])/i;
const UTC_OFFSET = /^(?:utc|gmt|ut)(?:\s*([+\-−])\s*(\d{1,2})(?::?(\d{2}))?)?(?![a-z\d])/i;
const NUM_OFFSET = /^([+\-−])(\d{2})(?::?(\d{2}))?(?::?(\d{2}))?(?!\d)/;
const BRACKET_ZONE = /^\[!?([a-z][\w+\-]*(?:\/[\w+\-]+)*)\]/i;
const EXTENSION_KEY = /^[a-z]-/i;
const BRACKET_ANNOTATION = /^\[!?[a-z]-[^\]]*\]/i;
const PAREN = /^\(([^)]*)\)/i;
const ZONE_NAME = /^([a-z]+(?:\/[\w+\-]+)+)/i;
const BEIJING = /^北京时间/;
const BEIJING_LENGTH = '北京时间'.length;
const ABBR_WORD = /^([a-z]{2,5})(?![a-z])/i;
const SPELLED = /^(?:[A-Z][a-z]+ ){1,4}Time(?![a-z])/;

const WS = /\s+/g;

function sign(s: string | undefined): number {
  return s === '+' ? 1 : -1;
}

function num(s: string | undefined): number {
  return s ? Number(s) : 0;
}

/** Seconds of an offset, or undefined when a part is out of range (+05:75, UTC+99). */
function offset(
  signText: string | undefined,
  h: string | undefined,
  m?: string,
  s?: string,
): number | undefined {
  const [hours, minutes, seconds] = [num(h), num(m), num(s)];
  if (hours > 23 || minutes > 59 || seconds > 59) return undefined;
  return sign(signText) * (hours * 3600 + minutes * 60 + seconds);
}

function conflict(tail: ZoneTail, before: string, after: string): void {
  tail.conflict ??= `The text gives two zones, ${before} and ${after} — used ${after}`;
}

function setOffset(tail: ZoneTail, sec: number, label: string): void {
  if (tail.offsetSec !== undefined && tail.offsetSec !== sec) {
    conflict(tail, tail.label ?? formatOffset(tail.offsetSec), label);
  }
  tail.offsetSec = sec;
  tail.label = label;
}

function setIana(tail: ZoneTail, zone: string): void {
  if (tail.iana !== undefined && tail.iana !== zone) conflict(tail, tail.iana, zone);
  tail.iana = zone;
}

/** Outcome of one token: how much text it used, or false when the whole tail is rejected. */
type Step = number | false | undefined;

// Each kind of token begins with its own characters; the first character picks the rules
// that can apply, in their order, so that a word is not tried as an offset and the other way
// round.
function token(
  rest: string,
  tail: ZoneTail,
  opts: { readonly zone: string },
  spelled: boolean,
): Step {
  const c = rest.charCodeAt(0);
  let m: RegExpExecArray | null;
  if (c === 0x2b || c === 0x2d || c === 0x2212) {
    if (!(m = NUM_OFFSET.exec(rest))) return undefined;
    const sec = offset(m[1], m[2], m[3], m[4]);
    if (sec === undefined) return false;
    setOffset(tail, sec, m[0]);
    return m[0].length;
  }
  if (c === 0x5b) {
    if ((m = BRACKET_ZONE.exec(rest))) {
      const zone = canonicalZone(m[1]);
      if (zone !== undefined) setIana(tail, zone);
      else if (!EXTENSION_KEY.test(m[1] ?? '')) return false;
      return m[0].length;
    }
    if ((m = BRACKET_ANNOTATION.exec(rest))) return m[0].length;
    return undefined;
  }
  if (c === 0x28) {
    if (!(m = PAREN.exec(rest))) return undefined;
    // A spelled-out name in brackets is a comment on the offset before it (a browser's date
    // text), never the zone by itself.
    const inner = parseZoneTail(m[1] ?? '', opts, false);
    if (
      inner &&
      (inner.offsetSec !== undefined || inner.iana !== undefined || inner.abbr !== undefined)
    ) {
      tail.offsetSec ??= inner.offsetSec;
      tail.iana ??= inner.iana;
      tail.abbr ??= inner.abbr;
      tail.label ??= inner.label;
    } else if (tail.offsetSec === undefined && tail.iana === undefined) {
      return false;
    }
    return m[0].length;
  }
  if (c === 0x5317) {
    if (!BEIJING.test(rest)) return undefined;
    setIana(tail, 'Asia/Shanghai');
    return BEIJING_LENGTH;
  }
  const letter = c | 0x20;
  if (c >= 0x80 || letter < 0x61 || letter > 0x7a) return undefined;
  if (letter === 0x7a && (m = Z.exec(rest))) {
    setOffset(tail, 0, 'UTC');
    return m[0].length;
  }
  if ((letter === 0x75 || letter === 0x67) && (m = UTC_OFFSET.exec(rest))) {
    const sec = m[1] === undefined ? 0 : offset(m[1], m[2], m[3]);
    if (sec === undefined) return false;
    setOffset(tail, sec, m[0].replace(WS, '').toUpperCase());
    return m[0].length;
  }
  if ((m = ZONE_NAME.exec(rest))) {
    const zone = canonicalZone(m[1]);
    if (zone !== undefined) {
      setIana(tail, zone);
      return m[0].length;
    }
  }
  if ((m = ABBR_WORD.exec(rest))) {
    const word = m[1] ?? '';
    if (isAbbr(word)) {
      const abbr = word.toUpperCase();
      if (tail.abbr !== undefined && tail.abbr !== abbr) conflict(tail, tail.abbr, abbr);
      tail.abbr = abbr;
      return m[0].length;
    }
  }
  if (spelled && c <= 0x5a && (m = SPELLED.exec(rest))) {
    const sec = spelledZoneOffset(m[0]);
    if (sec !== undefined) {
      setOffset(tail, sec, m[0]);
      return m[0].length;
    }
  }
  return undefined;
}

/**
 * The zone designator that follows a date, or undefined when the text is not one.
 * An empty text gives an empty tail: the date then carries no zone of its own.
 */
export function parseZoneTail(
  text: string,
  opts: { readonly zone: string },
  spelled = true,
): ZoneTail | undefined {
  const tail: ZoneTail = { notes: [] };
  let rest = text.trim();
  for (let n = 0; rest !== '' && n < MAX_TOKENS; n++) {
    const used = token(rest, tail, opts, spelled);
    if (!used) return undefined;
    rest = rest.slice(used).trim();
  }
  if (rest !== '') return undefined;

  if (tail.abbr !== undefined && tail.offsetSec === undefined && tail.iana === undefined) {
    const readings = abbrReadings(tail.abbr);
    const reading = readings && pickReading(readings, opts.zone);
    if (readings && reading) {
      tail.offsetSec = reading.sec;
      tail.label = tail.abbr;
      if (readings.length > 1) {
        tail.notes.push(
          `${tail.abbr} is ambiguous — read as ${reading.name} (${formatOffset(reading.sec)})`,
        );
      }
    }
  }
  return tail;
}
