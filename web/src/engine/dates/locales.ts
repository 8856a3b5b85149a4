// Dates in the languages developers work in, as glibc's date and the web view's Intl write
// them ("ven. 08 mars 2024 14:22:10", "8. März 2024 um 14:22:10", "8 марта 2024 г. в 14:22"):
// month and weekday names and day-period words are put into English, so that the English
// readers take the text. The names come from Intl, asked once at the first text that needs
// them; glibc's shorter abbreviations ("Mär", "мар", "pią") are prefixes of Intl's names.

import { MONTHS, WEEKDAYS } from './fields.ts';
import { localZoneName } from '../zone-names.ts';
import { formatOffset } from '../zone.ts';
import { isAbbr } from '../abbr.ts';

/** A word in lower case without its final dot. */
function bareWord(word: string): string {
  const w = word.toLowerCase();
  return w.endsWith('.') ? w.slice(0, -1) : w;
}

const LANGUAGES = ['fr', 'de', 'es', 'pt', 'it', 'nl', 'pl', 'ru', 'ja', 'ko', 'zh'];
const MONTHS_EN: readonly string[] = MONTHS;
const WEEKDAYS_EN: readonly string[] = WEEKDAYS;

/**
 * Words that join the parts of a date in these languages and mean nothing to the reading
 * ("à", "um", "de … de", "a las", "alle ore", "om", "às", "г.", "в"). Intl has no list of them.
 */
const CONNECTORS = new Set(['à', 'um', 'de', 'a', 'las', 'alle', 'ore', 'om', 'às', 'г', 'в', 'o']);

interface Names {
  /** Exact names, lower case without a final dot. */
  exact: Map<string, string>;
  /** The languages (bits by their place in LANGUAGES) each exact name belongs to. */
  languages: Map<string, number>;
  /** Prefixes of at least three letters of full names; null where two meanings share one. */
  prefix: Map<string, string | null>;
}

let names: Names | undefined;

function put(n: Names, word: string, en: string, month: boolean, lang: number): void {
  const w = bareWord(word);
  if (w === '' || /[\d\s]/.test(w)) return;
  n.languages.set(w, (n.languages.get(w) ?? 0) | (1 << lang));
  // A month keeps its place against a weekday of the same spelling ("mar" is March in
  // Spanish and Tuesday in French).
  if (!n.exact.has(w) || month) n.exact.set(w, en);
  for (let len = 3; len < w.length; len++) {
    const p = w.slice(0, len);
    const known = n.prefix.get(p);
    if (known === undefined) n.prefix.set(p, en);
    else if (known !== en) n.prefix.set(p, null);
  }
}

function part(fmt: Intl.DateTimeFormat, ms: number, type: string): string | undefined {
  return fmt.formatToParts(ms).find((p) => p.type === type)?.value;
}

function learn(): Names {
  const n: Names = { exact: new Map(), languages: new Map(), prefix: new Map() };
  for (const [index, lang] of LANGUAGES.entries()) {
    try {
      for (const style of ['long', 'short'] as const) {
        const alone = new Intl.DateTimeFormat(lang, { month: style, timeZone: 'UTC' });
        const inDate = new Intl.DateTimeFormat(lang, {
          day: 'numeric',
          month: style,
          timeZone: 'UTC',
        });
        for (let m = 0; m < 12; m++) {
          const at = Date.UTC(2024, m, 15, 12);
          // the month alone and the form it takes inside a date (марта, marca)
          for (const name of [part(alone, at, 'month'), part(inDate, at, 'month')]) {
            if (name !== undefined) put(n, name, MONTHS_EN[m]!, true, index);
          }
        }
        const wd = new Intl.DateTimeFormat(lang, { weekday: style, timeZone: 'UTC' });
        for (let d = 0; d < 7; d++) {
          // 2024-01-07 was a Sunday
          const name = part(wd, Date.UTC(2024, 0, 7 + d, 12), 'weekday');
          if (name !== undefined) put(n, name, WEEKDAYS_EN[d]!, false, index);
        }
      }
      const hours = new Intl.DateTimeFormat(lang, {
        hour: 'numeric',
        hour12: true,
        timeZone: 'UTC',
      });
      for (const [hour, en] of [
        [9, 'am'],
        [15, 'pm'],
      ] as const) {
        const word = part(hours, Date.UTC(2024, 0, 1, hour), 'dayPeriod');
        if (word !== undefined && !/^[ap]\.?m\.?$/i.test(word)) {
          n.exact.set(bareWord(word), en);
        }
      }
    } catch {
      // a language the facility lacks is simply not read
    }
  }
  // Words that are English already keep their meaning.
  for (const en of [...MONTHS_EN, ...WEEKDAYS_EN]) n.exact.delete(en);
  return n;
}

/** The English for a word, or undefined. */
function english(word: string): string | undefined {
  names ??= learn();
  const w = bareWord(word);
  const exact = names.exact.get(w);
  if (exact !== undefined) return exact;
  return w.length >= 3 ? (names.prefix.get(w) ?? undefined) : undefined;
}

const ENGLISH_NAMES = new Set([...MONTHS_EN, ...WEEKDAYS_EN]);

/**
 * The first three characters of a word (all of a shorter one) in lower case as one number,
 * its bare length being `length`; -1 when one of them is not ASCII.
 */
function head(word: string, length: number): number {
  const n = Math.min(3, length);
  let key = n;
  for (let i = 0; i < n; i++) {
    const c = word.charCodeAt(i);
    if (c >= 0x80) return -1;
    key = key * 256 + (c >= 0x41 && c <= 0x5a ? c | 0x20 : c);
  }
  return key;
}

/**
 * The heads of every word the rewriting acts on: the names of each language, their
 * prefixes, the joining words and the English names. A word of ASCII letters whose head is
 * not among them is none of those, and is passed over without being put in lower case.
 */
let heads: Set<number> | undefined;

function knownHeads(): Set<number> {
  names ??= learn();
  const out = new Set<number>();
  for (const words of [names.exact.keys(), names.prefix.keys(), CONNECTORS, ENGLISH_NAMES]) {
    for (const w of words) out.add(head(w, w.length));
  }
  return out;
}

/** Words of any script with an optional final dot ("ven.", "März", "марта", "г."). */
const WORD = /[\p{L}][\p{L}\-]*\.?/gu;
/** A text worth the lookup: a digit of a date or a time, and a letter of a name. */
const DIGIT = /\d/;
const LETTER = /\p{L}/u;
/** The longest text read in another language: a full date with a spelled-out zone. */
const LOCALE_MAX = 90;
const MONTH_AFTER_DOT = new RegExp(`(\\d{1,2})\\.\\s+(?=(?:${MONTHS_EN.join('|')})\\b)`, 'g');
const COMMA_BEFORE_ZONE = /(\d{1,2}:\d{2}(?::\d{2})?),\s*(?=[A-Za-z]{2,5}$)/;

const HANGUL = /\p{Script=Hangul}/u;
const KANA = /[\p{Script=Hiragana}\p{Script=Katakana}]/u;
const HAN = /\p{Script=Han}/u;
const CYRILLIC = /\p{Script=Cyrillic}/u;
const CJK = /[\p{Script=Han}\p{Script=Hangul}\p{Script=Hiragana}\p{Script=Katakana}]/u;
/** The languages of Latin script whose zone names are looked up, where the text's words are theirs. */
const LATIN_NAMED = new Set(['fr', 'de', 'es', 'pt', 'it', 'nl', 'pl']);
/**
 * Runs of the characters zone names are written with: letters, blanks, apostrophes, hyphens,
 * commas and brackets ("Japonia (czas standardowy)").
 */
const NAME_RUN = /[\p{L}\p{M}][\p{L}\p{M}\s'\u2019\-,.()]*/gu;
const CLOCK = /\d:\d\d/;
const LAST_DIGIT = /\d(?=\D*$)/;
/** Markers of the time that are no zone names, and abbreviations read elsewhere. */
const MARKER = /^(?:[ap]\.?m\.?|utc|gmt|z)$/i;
const notName = (name: string): boolean => MARKER.test(name) || isAbbr(name);
/** A month, weekday or day-period name, or a joining word: part of the date, not of a zone. */
function known(word: string): boolean {
  const bare = bareWord(word);
  return CONNECTORS.has(bare) || ENGLISH_NAMES.has(bare) || english(word) !== undefined;
}
const MAX_NAME_WORDS = 8;

/**
 * The stretches of the text that may be a zone's long name, longest first: the ends of every
 * run of words after the last digit (where most layouts write the zone) and, in texts of
 * Chinese, Japanese or Korean script, between the date and the time too (where Intl's Chinese
 * writes it). The date's own words (months, weekdays, "г. в") are none.
 */
function nameCandidates(text: string): string[] {
  const last = LAST_DIGIT.exec(text);
  const where = CJK.test(text) ? text : last ? text.slice(last.index + 1) : '';
  const out: string[] = [];
  // A name ends its run of words (at a digit, a bracket or the end of the text): the
  // candidates are the run's last words, up to a name's length.
  for (const run of where.match(NAME_RUN) ?? []) {
    const words = run.trim().split(/\s+/);
    let dateWords = true;
    for (let i = words.length - 1; i >= Math.max(0, words.length - MAX_NAME_WORDS); i--) {
      dateWords &&= known(words[i]!);
      if (dateWords) continue;
      let name = words
        .slice(i)
        .join(' ')
        .replace(/[,.]+$/, '');
      // a bracket that closes around the name rather than inside it
      if (name.endsWith(')') && !name.includes('(')) name = name.slice(0, -1);
      if (name.length >= 2 && !notName(name)) out.push(name);
    }
  }
  return out.sort((a, b) => b.length - a.length);
}

/**
 * The languages whose zone names the text may hold: by its scripts, and for Latin letters the
 * languages of its own month and weekday names (`latin`, bits by place in LANGUAGES). An
 * English text with an unknown zone ("Moon Standard Time") asks no other language.
 */
function zoneLanguages(text: string, latin: number): string[] {
  const out: string[] = [];
  if (HANGUL.test(text)) out.push('ko');
  if (KANA.test(text)) out.push('ja');
  // Japanese writes the hour character as 時, Chinese as 时
  if (HAN.test(text)) out.push(...(text.includes('時') ? ['ja', 'zh'] : ['zh', 'ja']));
  if (CYRILLIC.test(text)) out.push('ru');
  LANGUAGES.forEach((lang, i) => {
    if ((latin >> i) & 1 && LATIN_NAMED.has(lang)) out.push(lang);
  });
  return [...new Set(out)];
}

/**
 * The text with a zone's long name in another language (after the time, in brackets, or
 * before the time) replaced by an offset or a zone identifier after the time, where the
 * readers look for a zone; the text unchanged when it names none.
 */
function zoneNamed(text: string, languages: readonly string[], readIn: string): string {
  const candidates = nameCandidates(text);
  if (candidates.length === 0) return text;
  for (const lang of languages) {
    const hit = localZoneName(lang, candidates, readIn);
    if (!hit) continue;
    let from = text.lastIndexOf(hit.name);
    let to = from + hit.name.length;
    // a name in brackets goes with them
    if (text[from - 1] === '(' && text[to] === ')') [from, to] = [from - 1, to + 1];
    const zone = 'offsetSec' in hit.named ? formatOffset(hit.named.offsetSec) : hit.named.zone;
    return `${text.slice(0, from)} ${text.slice(to)} ${zone}`.replace(/\s+/g, ' ').trim();
  }
  return text;
}

/**
 * The text with its month and weekday names and day-period words in English, its joining
 * words dropped and a zone's long name made a designator, or the text unchanged when it
 * holds no such name. The zone the text is read in is asked for its names first: a text in
 * the reader's language most often names the reader's zone.
 */
export function fromLocale(input: string, zone = 'UTC'): string {
  if (input.length > LOCALE_MAX || !DIGIT.test(input) || !LETTER.test(input)) return input;
  // Most texts hold no word of another language: they are looked through without building
  // the rewritten text, which costs several times more.
  let translated = false;
  let dropped = false;
  let named = false;
  let latin = 0;
  heads ??= knownHeads();
  const languages = names!.languages;
  WORD.lastIndex = 0;
  for (let m = WORD.exec(input); m; m = WORD.exec(input)) {
    const w = m[0];
    const h = head(w, w.charCodeAt(w.length - 1) === 0x2e ? w.length - 1 : w.length);
    if (h >= 0 && !heads.has(h)) continue;
    const bare = bareWord(w);
    if (CONNECTORS.has(bare)) dropped = true;
    else if (ENGLISH_NAMES.has(bare)) named = true;
    else if (english(w) !== undefined) {
      translated = true;
      latin |= languages.get(bare) ?? 0;
    }
  }
  // A zone's long name in the language, where the text has a clock time to go with it.
  const zoned = CLOCK.test(input) ? zoneLanguages(input, latin) : [];
  const text = zoned.length > 0 ? zoneNamed(input, zoned, zone) : input;
  // Joining words alone are only dropped around a name ("8 de mar. de 2024": the short
  // names of several languages are the English ones).
  if (!translated && !(named && dropped)) return text;
  let t = text.replace(WORD, (w) => {
    const bare = bareWord(w);
    if (CONNECTORS.has(bare)) return ' ';
    if (ENGLISH_NAMES.has(bare)) return bare;
    return english(w) ?? w;
  });
  // "8. März" writes the day with a dot; "14:22:10, PST" puts a comma before the zone
  t = t.replace(MONTH_AFTER_DOT, '$1 ').replace(COMMA_BEFORE_ZONE, '$1 ');
  return t.replace(/\s+/g, ' ').replace(/\s+,/g, ',').trim();
}
