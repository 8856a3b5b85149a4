// The search for timestamps of every layout inside a line: a pattern that finds where each one
// begins and how far its date and time go, then the zone text after it, read for as long as
// it reads.
import { isDigit, isLetter, isSpace, key3 } from './chars.ts';
import type { Fragment, ResolvedOptions } from './types.ts';
import { MON, WD } from './dates/fragments.ts';
import { MONTHS, WEEKDAYS } from './dates/fields.ts';
import { parseZoneTail } from './zone-tail.ts';
import { isAbbr } from './abbr.ts';
import { FIND_PLUS } from './dates/ymd.ts';

/**
 * The time of day as the layouts write it, without captures: the search only finds where a
 * timestamp ends. Any number of fraction digits, so none is lost.
 */
const TIME_SPAN = '\\d{1,2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?(?:\\s*[ap]\\.?m\\.?(?![a-z]))?';
/** What may stand right before a short numeric layout without making it part of a longer one. */
const FREE = '(?<![\\w.\\-/:+])';
const CHINESE_TIME =
  '(?:(?:凌晨|早上|上午|中午|下午|傍晚|晚上)\\s*)?(?:\\d{1,2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?|\\d{1,2}\\s*[时點点](?:\\s*(?:\\d{1,2}\\s*分|半))?(?:\\s*\\d{1,2}\\s*秒)?)';
const WEEKDAY_BEFORE = '(?<!(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*\\.?,?\\s+)';

// Each alternative takes one layout's date and time, without its zone. Where two could start at
// the same place, the longer layout comes first. A date without a time is not searched for: a
// calendar day in a sentence is not the instant of a record.
const DATE_TIMES = [
  // DB2: 2005-06-03-15.42.50.675872
  '\\d{4}-\\d{2}-\\d{2}-\\d{2}\\.\\d{2}\\.\\d{2}(?:\\.\\d{1,12})?',
  // year first, with a dash, a slash or a dot
  ...['-', '/', '\\.'].map(
    (s) => `\\d{4}${s}\\d{1,2}${s}\\d{1,2}(?:t|\\s+|\\s*,\\s*|_|${FIND_PLUS})${TIME_SPAN}`,
  ),
  // ISO 8601 basic
  '\\d{8}t\\d{4}(?:\\d{2})?(?:[.,]\\d+)?',
  // yyyyMMdd-H:m:s:SSS
  '\\d{8}-\\d{1,2}:\\d{1,2}:\\d{1,2}(?::\\d{1,3})?(?!:?\\d)',
  // YYYYMMDDHHmmss
  '\\d{14}(?![\\w.])',
  // Unix date; a two-digit year is taken too, so that such a text is refused whole rather
  // than read as a syslog stamp with a year of its own
  `(?:${WD}\\s+)?${MON}\\s+\\d{1,2}\\s+${TIME_SPAN}(?:\\s+(?:[a-z]{1,5}|[+-]\\d{2}:?\\d{2}))?\\s+\\d{2}(?:\\d{2})?(?![\\w\\-/:])`,
  // Unix date with the day first (en_GB, PostgreSQL with DMY)
  `(?:${WD}\\s+)?\\d{1,2}\\s+${MON}\\s+${TIME_SPAN}(?:\\s+(?:[a-z]{1,5}|[+-]\\d{2}:?\\d{2}))?\\s+\\d{4}(?![\\w\\-/:])`,
  // day before month name; a two-digit year is never the hour of a clock time
  `(?:${WD}\\s*,?\\s*)?\\d{1,2}(?:st|nd|rd|th)?[\\s\\-/]{1,3}${MON}[\\s\\-/,]{1,3}(?:\\d{4}|\\d{2}(?!:\\d))(?:\\s+at\\s+|\\s*,\\s*|\\s+|:|t)${TIME_SPAN}`,
  // month name before day, with a year
  `(?:${WD}\\s*,?\\s*)?${MON}\\s+\\d{1,2}(?:st|nd|rd|th)?\\s*,?\\s*\\d{4}(?:\\s+at\\s+|\\s*@\\s*|\\s*,?\\s+|t)${TIME_SPAN}`,
  // syslog; after a weekday it is a Unix date that lost its year
  `${WEEKDAY_BEFORE}${MON}\\s+\\d{1,2}(?:st|nd|rd|th)?(?:\\s+at\\s+|\\s*@\\s*|\\s*,?\\s+|t)${TIME_SPAN}`,
  // numeric dates with the year last
  ...['/', '\\.', '-'].map(
    (s) => `${FREE}\\d{1,2}${s}\\d{1,2}${s}\\d{4}(?:\\s+|\\s*,\\s*|t)${TIME_SPAN}`,
  ),
  // numeric dates with a two-digit year last, always with a time
  ...['/', '-'].map((s) => `${FREE}\\d{1,2}${s}\\d{1,2}${s}\\d{2}(?:\\s+|\\s*,\\s*)${TIME_SPAN}`),
  `${FREE}\\d{2}\\.\\d{2}\\.\\d{2},\\s*${TIME_SPAN}`,
  // yy/MM/dd HH:mm:ss
  `${FREE}\\d{2}/\\d{2}/\\d{2}\\s+\\d{2}:\\d{2}:\\d{2}(?:[.,]\\d{1,9})?`,
  // yyMMdd HHmmss and yyMMdd H:mm:ss
  `${FREE}\\d{6}\\s+(?:\\d{6}|\\d{1,2}:\\d{2}:\\d{2})(?![\\w:.])`,
  // logcat MM-dd HH:mm:ss.SSS
  `${FREE}\\d{2}-\\d{2}\\s+\\d{2}:\\d{2}:\\d{2}(?:\\.\\d{1,9})?`,
  // MM.dd HH:mm:ss
  `${FREE}\\d{2}\\.\\d{2}\\s+\\d{2}:\\d{2}:\\d{2}`,
  // klog
  '[IWEF]\\d{4}\\s+\\d{2}:\\d{2}:\\d{2}(?:\\.\\d{1,9})?',
  // Chinese: 2024年11月5日 (星期二) (下午) 4点30分 or 16:30
  `\\d{4}\\s*年\\s*\\d{1,2}\\s*月\\s*\\d{1,2}\\s*[日号]?\\s*(?:(?:星期|周|礼拜)[一二三四五六日天]\\s*)?${CHINESE_TIME}`,
];

/** An epoch number of 10, 13, 16 or 19 digits, with its sign when one stands before it. */
const EPOCH =
  '(?:(?<![\\w.])[+\\-\u2212](?=\\d))?(?<![\\w.]|[a-z_]-)\\d{10}(?:\\d{3}){0,3}(?:\\.\\d{1,9})?(?![\\w.])';

// Group 1 marks an epoch; everything else is a date and time, maybe after "UTC:".
export const SEARCH = new RegExp(
  `(${EPOCH})|(?<!\\w)(?:(?:utc|gmt)\\s*:\\s*)?(?:${DATE_TIMES.join('|')})(?![.:,]?\\d)`,
  'gi',
);

/** The same pattern tried at one position only. */
const SEARCH_AT = new RegExp(SEARCH.source, 'iy');

const MONTH_KEYS = new Set(MONTHS.map((w) => key3(w, 0)));

const LEAD_WORDS = new Set([...WEEKDAYS, ...MONTHS, 'utc', 'gmt'].map((w) => key3(w, 0)));

/**
 * Farthest a match may begin before its first digit: a zone prefix, a weekday and a month
 * name with their dots, commas and blanks ("utc: wednesday., september. 10").
 */
const LEAD_MAX = 40;
const BLANK = /\s/;

/** What may stand between the words that lead a timestamp and its first digit. */
function leadFill(code: number): boolean {
  if (code === 0x20 || code === 0x2c || code === 0x2e || code === 0x3a) return true; // , . :
  return (code < 0x21 || code > 0x7f) && BLANK.test(String.fromCharCode(code));
}

/**
 * Where a match whose first digit run begins at d may begin before it, in ascending order:
 * the words of the lead-in (a weekday, a month, a zone prefix, klog's level letter glued to
 * the digits) and a sign right before the digits. The lead-in holds only letters, blanks,
 * dots, commas and colons, so the walk back stops at anything else, and at `floor`.
 */
function leadStarts(text: string, d: number, floor: number): readonly number[] {
  // most digit runs have no lead-in at all: no list is made for them
  let out: number[] | undefined;
  const sign = text.charCodeAt(d - 1);
  if (d - 1 >= floor && (sign === 0x2b || sign === 0x2d || sign === 0x2212)) out = [d - 1];
  const limit = Math.max(floor, d - LEAD_MAX);
  let q = d;
  while (q > limit) {
    const c = text.charCodeAt(q - 1);
    if (isLetter(c)) {
      let w = q - 1;
      while (w > 0 && isLetter(text.charCodeAt(w - 1))) w--;
      if (w < limit) break;
      const single = q - w === 1 && q === d && KLOG_LEVELS.has(c | 0x20);
      if (single || LEAD_WORDS.has(key3(text, w))) (out ??= []).unshift(w);
      q = w;
    } else if (leadFill(c)) {
      q--;
    } else {
      break;
    }
  }
  return out ?? NONE;
}

const NONE: readonly number[] = Object.freeze([]);
/** klog's level letters, case folded, glued to the digits they lead. */
const KLOG_LEVELS = new Set([...'iwef'].map((ch) => ch.charCodeAt(0)));

/**
 * True when a timestamp may begin at the digit run [d, end): only long runs stand alone; a
 * short one must be followed by what a date puts after its first number (a separator, an
 * ordinal ending, 年, a T), or by a blank and a month name, or a six-digit date by a blank and
 * its time. Anything else ("retry=3 size", "v2 of") is passed over without trying the pattern.
 */
function mayStart(text: string, d: number, end: number): boolean {
  const len = end - d;
  if (len >= 8) return true;
  const c = text.charCodeAt(end);
  if (c === 0x20) return blankThenDate(text, end, len);
  // - / . 年 between the parts of a date, and t s n r (a T, or an ordinal ending); a number
  // before a colon is a time, which no layout begins with
  return AFTER_FIRST_NUMBER.has(c < 0x80 && isLetter(c) ? c | 0x20 : c);
}

const AFTER_FIRST_NUMBER = new Set([...'-/.\u5e74tsnr'].map((ch) => ch.charCodeAt(0)));

/** After a number and a blank: a month name, 年, or a six-digit date's time. */
function blankThenDate(text: string, end: number, len: number): boolean {
  let q = end;
  while (q < end + 3 && (text[q] === ' ' || text[q] === '-' || text[q] === '/')) q++;
  if (isDigit(text.charCodeAt(q))) return len === 6;
  return text[q] === '\u5e74' || MONTH_KEYS.has(key3(text, q));
}

/**
 * The last digit of a run that some match may take as its first number, or the first eight
 * digits of a longer run. Every layout takes a short first number whole and puts one of a few
 * things after it: a separator, 年, an ordinal ending or a T, or blanks and then a number, a
 * month name, "at", @, a comma or 年. Most digit runs of a long text ("a1b2", "retry=3 size")
 * have none of these after them and are passed over inside the pattern, before any lead-in is
 * looked for. Blanks are followed here only by the first character of one of those; the
 * rest is checked by mayFollowFirst.
 */
const FIRST_NUMBER =
  /\d(?:(?=[-/.,@\u5e74tsnrTSNR]|\s[\s\-/]*[\d,@\u5e74aAjJfFmMsSoOnNdD])|\d{7})/g;

/**
 * The lengths a layout's first number has: a day, month or hour of one or two digits, a
 * year of four, yyMMdd, yyyyMMdd, yyyyMMddHHmmss and an epoch's 10, 13, 16 or 19; and after
 * a month name and a blank, a day with its year glued on ("Nov 52024 08:00"), of five or
 * six. A run of any other length ("192.168") begins no match.
 */
const FIRST_LENGTHS = [1, 2, 4, 6, 8, 10, 13, 14, 16, 19].reduce((bits, n) => bits | (1 << n), 0);
const GLUED_YEAR_LENGTH = 5;

/**
 * Whether the digit run [d, end) may be a match's first number: of a length that one is,
 * and, when blanks follow it, with what FIRST_NUMBER lets through after them checked whole.
 */
function mayFollowFirst(text: string, d: number, end: number): boolean {
  const len = end - d;
  const glued = len === GLUED_YEAR_LENGTH && isSpace(text.charCodeAt(d - 1));
  if (!glued && (len > 19 || ((FIRST_LENGTHS >> len) & 1) === 0)) return false;
  let c = text.charCodeAt(end);
  if (c === 0x2e) return mayFollowDot(text, end, len);
  if (end - d >= 8 || !isSpace(c)) return true;
  let q = end;
  while (isSpace(c) || c === 0x2d || c === 0x2f) c = text.charCodeAt(++q);
  if (isDigit(c) || c === 0x2c || c === 0x40 || c === 0x5e74) return true;
  if ((c | 0x20) === 0x61 && (text.charCodeAt(q + 1) | 0x20) === 0x74) return true; // at
  return MONTH_KEYS.has(key3(text, q));
}

/**
 * After a first number of `len` digits and the dot at `dot`: digits, as every layout has
 * there (a fraction, or the next part of a dotted date); after a day, month or year of a
 * dotted date, one or two of them and the next dot, or for dd.MM a blank. Versions and
 * addresses ("v1.Pod", "37.2s", "192.168.1.10 -") are passed over here.
 */
function mayFollowDot(text: string, dot: number, len: number): boolean {
  let q = dot + 1;
  while (isDigit(text.charCodeAt(q))) q++;
  const k = q - dot - 1;
  if (k === 0) return false;
  if (len > 4) return true;
  if (k > 2) return false;
  const after = text.charCodeAt(q);
  return after === 0x2e || (len === 2 && k === 2 && isSpace(after));
}

/**
 * The matches of SEARCH from left to right, as matchAll would give them, with the pattern
 * tried only at the places a match can begin instead of at every position of the text: a
 * long text with few timestamps costs a handful of tries.
 */
export function searchMatches(text: string): RegExpExecArray[] {
  const out: RegExpExecArray[] = [];
  let from = 0; // where the last match ended
  // Each run of digits that may begin a match: the pattern finds it (test makes no match
  // array), the walks where it begins and ends.
  for (let at = 0; ; at = Math.max(at, from)) {
    FIRST_NUMBER.lastIndex = at;
    if (!FIRST_NUMBER.test(text)) break;
    let end = FIRST_NUMBER.lastIndex;
    while (end < text.length && isDigit(text.charCodeAt(end))) end++;
    let d = end - 1;
    while (d > at && isDigit(text.charCodeAt(d - 1))) d--;
    at = end;
    if (!mayFollowFirst(text, d, end)) continue;
    // Nothing before the run can begin a match unless a letter, a sign or a blank stands
    // right before it; the walk back stops at the end of the last match.
    const before = d > from ? text.charCodeAt(d - 1) : 0;
    const lead =
      isLetter(before) ||
      before === 0x2b ||
      before === 0x2d ||
      before === 0x2212 ||
      leadFill(before);
    let m: RegExpExecArray | null = null;
    if (lead) {
      for (const p of leadStarts(text, d, from)) if ((m = matchAt(text, p))) break;
    }
    if (!m && mayStart(text, d, end)) m = matchAt(text, d);
    if (m) {
      out.push(m);
      from = m.index + m[0].length;
    }
  }
  return out;
}

function matchAt(text: string, p: number): RegExpExecArray | null {
  SEARCH_AT.lastIndex = p;
  return SEARCH_AT.exec(text);
}

/** One piece of zone text after a date, or a word that might be one. */
const TAIL_TOKEN = new RegExp(
  [
    'z(?![a-z\\d])',
    '(?:utc|gmt|ut)(?:\\s*[+\\-\u2212]\\s*\\d{1,2}(?::?\\d{2})?)?(?![a-z\\d])',
    '[+\\-\u2212]\\d{1,2}(?::?\\d{2}){0,2}(?!\\d)',
    '\\[[^\\[\\]]{1,64}\\]',
    '\\([^()]{0,64}\\)',
    '[a-z][\\w+\\-]*(?:\\/[\\w+\\-]+)+',
    '北京时间',
    '(?:[a-z]+ ){1,4}time(?![a-z])',
    '[a-z]{2,5}(?![a-z\\d])',
  ]
    .map((p) => `(?:${p})`)
    .join('|'),
  'iy',
);
const MAX_TOKENS = 8;

interface Token {
  text: string;
  end: number;
}

/**
 * The zone tokens right after `at`, each with the text position where it ends: up to `limit`
 * of them, added to `out` after those it holds already (which end at `at`).
 */
function tailTokens(text: string, at: number, limit: number, out: Token[] = []): Token[] {
  let pos = at;
  while (out.length < limit) {
    let start = pos;
    while (start < text.length && text[start] === ' ') start++;
    TAIL_TOKEN.lastIndex = start;
    const m = TAIL_TOKEN.exec(text);
    if (!m) break;
    pos = start + m[0].length;
    out.push({ text: m[0], end: pos });
  }
  return out;
}

// Words of the shape of a zone abbreviation that logs write after a time for other reasons.
const NOT_ZONES = new Set([
  ...['ABORT', 'ALERT', 'EDIT', 'EVENT', 'EXIT', 'GET', 'HALT', 'HOST', 'INIT', 'LAST'],
  ...['LIST', 'NEXT', 'POST', 'PUT', 'RESET', 'SET', 'START', 'TEST', 'TEXT', 'WAIT'],
]);

// A path such as app/views.py is no zone name; one that begins with a zone area may be a
// misspelt one.
const ZONE_AREA =
  /^\[?!?(?:africa|america|antarctica|arctic|asia|atlantic|australia|europe|indian|pacific|etc|us|canada|brazil|mexico|chile)\//i;

/** Log levels and other capitals that end a log line without naming a zone. */
const NOT_ZONES_AT_END = new Set([
  ...['OK', 'INFO', 'WARN', 'ERROR', 'ERR', 'DEBUG', 'TRACE', 'FATAL', 'CRIT', 'DONE', 'FAIL'],
  ...['INF', 'WRN', 'DBG', 'TRC', 'FTL', 'AM', 'PM', 'NULL', 'NONE', 'TRUE', 'FALSE', 'NAN'],
]);

/** A spelled-out zone name as Intl's long styles write it ("Central European Summer Time"). */
const SPELLED_ZONE = /^(?:[A-Z][a-z]+ ){1,4}Time$/;

const SIGNED = /^[+\-\u2212]\d/;
const UTC_SIGNED = /^(?:utc|gmt|ut)[\s+\-\u2212]/i;
const BRACKET_AREA = /^\[!?[A-Za-z_]+\//;
const CAPITALS_T = /^[A-Z]{2,4}T$/;

/** True when the token is written like a zone designator, whether or not it is one. */
function looksLikeZone(token: string, last: boolean, glued: boolean): boolean {
  if (SIGNED.test(token) || ZONE_AREA.test(token) || token === '北京时间') return true;
  if (UTC_SIGNED.test(token)) return true;
  // A bracket right after the time with a slash in it stands where a zone name goes.
  if (glued && BRACKET_AREA.test(token)) return true;
  if (CAPITALS_T.test(token) && !NOT_ZONES.has(token)) return true;
  // A word alone after the time, at the end of the text, is most likely its zone: capitals
  // ("QRS") or a capitalised word ("Zulu").
  return (
    last &&
    /^(?:[A-Z]{2,5}|[A-Z][a-z]{2,})$/.test(token) &&
    !NOT_ZONES.has(token) &&
    !NOT_ZONES_AT_END.has(token)
  );
}

/**
 * The zone text right after a timestamp found in a line, when it looks like a zone designator
 * that the reading did not take ("America/Sao_Paul", "+05:75", "UTC+99", "XYZT", "Zulu" or
 * "QRS" ending the text, "[Moon/Base]" right after the time, "Eastern Standard Time").
 */
export function unreadZone(text: string, end: number): string | undefined {
  const rest = text.slice(end).trim();
  if (SPELLED_ZONE.test(rest)) return rest;
  const first = tailTokens(text, end, 1)[0];
  if (first === undefined) return undefined;
  const last = text.slice(first.end).trim() === '';
  return looksLikeZone(first.text, last, text[end] === '[') ? first.text : undefined;
}

const HEX_CHAIN = /[0-9a-f-]/i;
const WORD_LETTER = /[a-z_]/i;
const HEX_LETTER = /[a-f]/i;

/**
 * True when the digits at [start, end) belong to an identifier rather than stand alone:
 * after a letter or underscore and a hyphen ("blk_-2285729896739318683"), or inside a
 * chain of hex groups joined by hyphens (a UUID or hex id).
 */
export function gluedToIdentifier(text: string, start: number, end: number): boolean {
  let at = start;
  if ('+-\u2212'.includes(text[at] ?? '')) at++;
  const before = text[at - 1] ?? '';
  if (before === '-' && WORD_LETTER.test(text[at - 2] ?? '')) return true;
  let from = at;
  while (from > 0 && HEX_CHAIN.test(text[from - 1]!)) from--;
  let to = end;
  while (to < text.length && HEX_CHAIN.test(text[to]!)) to++;
  const chain = text.slice(from, to);
  return chain.includes('-') && HEX_LETTER.test(chain);
}

/** A word of two to five letters all of one case, not beginning as Z, UTC, GMT or UT do. */
const PLAIN_WORD = /^(?:[a-fh-tv-y][a-z]{1,4}|[A-FH-TV-Y][A-Z]{1,4})$/;

/**
 * True for a token that makes every zone text holding it unreadable: a word of letters all
 * of one case that is no abbreviation. Zone text is read token by token from its start, and
 * such a word is no offset, no bracket, no zone name (no slash follows it, or it would have
 * been taken with its path), no Z or UTC, no abbreviation, and (being not capitalised) no
 * first word of a spelled-out name.
 */
function neverZone(token: string): boolean {
  return PLAIN_WORD.test(token) && !isAbbr(token);
}

export interface Hit {
  start: number;
  end: number;
  found: string;
  /** Whether the reading of found is confident (asked with the probe set). */
  confident: boolean;
}

/** What reads the texts the search finds. */
export interface Reader {
  read(found: string, opts: ResolvedOptions): Fragment | undefined;
}

/**
 * The timestamps of the text in order, each read with all of its zone text. A date and time
 * that does not read at all is passed over whole: no shorter piece of it is tried.
 */
export function searchHits(
  text: string,
  opts: ResolvedOptions,
  probe: ResolvedOptions,
  reader: Reader,
): Hit[] {
  const hits: Hit[] = [];
  for (const m of searchMatches(text)) {
    const start = m.index;
    const coreEnd = start + m[0].length;
    if (m[1] !== undefined && gluedToIdentifier(text, start, coreEnd)) continue;
    // The longest stretch of zone text that reads as a designator, then the longest reading.
    // Zone text is read from its start: when the first token alone is no designator, no
    // longer stretch that begins with it is one ("web-01 sshd[4121]" after a syslog time),
    // and the tokens after it are not looked for.
    let tokens = m[1] !== undefined ? [] : tailTokens(text, coreEnd, 1);
    const lead = tokens[0];
    if (lead !== undefined) {
      tokens = parseZoneTail(lead.text, opts) ? tailTokens(text, lead.end, MAX_TOKENS, tokens) : [];
      // Every stretch that takes a word no zone reading begins with fails to read: the
      // stretches are cut short before the first such word instead of each being read.
      for (let i = 1; i < tokens.length; i++) {
        if (neverZone(tokens[i]!.text)) {
          tokens.length = i;
          break;
        }
      }
    }
    for (let n = tokens.length; n >= 0; n--) {
      const end = n === 0 ? coreEnd : tokens[n - 1]!.end;
      if (n > 0 && !parseZoneTail(text.slice(coreEnd, end), opts)) continue;
      const found = text.slice(start, end);
      const f = reader.read(found, probe);
      if (!f) continue;
      hits.push({ start, end, found, confident: f.candidates[f.primary]?.confident === true });
      break;
    }
  }
  return hits;
}
