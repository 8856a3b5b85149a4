// The parse driver: clean the text, try every recogniser on the whole of it, and failing that look
// for a timestamp inside it.
import type {
  Candidate,
  FoundFragment,
  Fragment,
  ParseOptions,
  ParseResult,
  Recogniser,
  ResolvedOptions,
} from './types.ts';
import { canonicalZone, localZone } from './zone.ts';
import { normalize } from './normalize.ts';
import { DIGIT_LEAD_READERS, OTHER_LEAD_READERS, textStart } from './readers.ts';
import { fromChinese } from './dates/chinese.ts';
import { fromLocale } from './dates/locales.ts';
import { readIds } from './ids.ts';
import { readNow } from './dates/now.ts';
import { gluedToIdentifier, searchHits, unreadZone, type Hit, type Reader } from './search.ts';

/** Longest text the recognisers read whole. */
const WHOLE_MAX = 160;
/** Longest text read at all. */
const TEXT_MAX = 2000;
/** A timestamp found in a text longer than this never opens the card unasked. */
const CONFIDENT_FOUND_MAX = 80;
/** Further timestamps of a line offered as readings of their own, beyond the one found. */
const FURTHER_MAX = 3;

// Both alternatives begin with the one digit they share, and the epoch's look back comes after
// it: the pattern is then tried at few places of a long text, and failed there quickly.
export const EXTRACT =
  /\d(?:\d{3}-\d{2}-\d{2}[T ]\d{2}:\d{2}(?::\d{2}(?:[.,]\d{1,9})?)?(?:\s?(?:Z|[+-]\d{2}(?::?\d{2})?|UTC|GMT)(?![A-Za-z]))?|(?<![\w.]\d)\d{9}(?:\d{3}){0,3}(?:\.\d{1,9})?(?![\w.]))/gi;

const TEN_DIGITS = /^\d{10}/;
const ASCII_DIGIT = /\d/;
const CHINESE_MARKS = /[年月日时点分秒]/;
/** Japanese and Korean share the marks but are not Chinese dates. */
const OTHER_CJK = /[曜時\uac00-\ud7af]|午[前後]/;

function field(options: unknown, key: keyof ParseOptions): unknown {
  if (options === null || typeof options !== 'object') return undefined;
  try {
    return (options as Record<string, unknown>)[key];
  } catch {
    return undefined;
  }
}

/** The last zone option given and its canonical form: a page reads with the same zone. */
let lastZone: unknown;
let lastCanonical: string | undefined;

function canonicalOption(zone: unknown): string | undefined {
  if (typeof zone !== 'string') return canonicalZone(zone);
  if (zone !== lastZone) {
    lastCanonical = canonicalZone(zone);
    lastZone = zone;
  }
  return lastCanonical;
}

/** The options as recognisers see them: zone canonical, every default filled in. */
export function resolveOptions(options?: unknown): ResolvedOptions {
  const unit = field(options, 'numberUnit');
  const now = field(options, 'now');
  return {
    zone: canonicalOption(field(options, 'zone')) ?? localZone(),
    dateOrder: field(options, 'dateOrder') === 'DMY' ? 'DMY' : 'MDY',
    // A value that names no unit is kept (as text): the number reader then prefers its first
    // reading and infers nothing. null is how JSON says a member is absent.
    numberUnit: unit === undefined || unit === null ? 'auto' : typeof unit === 'string' ? unit : '',
    now: typeof now === 'number' && Number.isFinite(now) ? Math.floor(now) : Date.now(),
  };
}

/** The readers that can take a text without a digit: hex identifiers and the word now. */
const DIGITLESS: readonly Recogniser[] = [readIds, readNow];
// Full-width digits too: parseWhole may be handed text that was not cleaned first.
const DIGIT = /[\d\uff10-\uff19]/;

function readFirst(t: string, opts: ResolvedOptions): Fragment | undefined {
  if (!DIGIT.test(t)) {
    for (const recognise of DIGITLESS) {
      const f = recognise(t, opts);
      if (f && f.candidates.length > 0) return f;
    }
    return undefined;
  }
  const start = textStart(t);
  for (const row of start.digits > 0 ? DIGIT_LEAD_READERS : OTHER_LEAD_READERS) {
    if (!row.gate(t, start)) continue;
    const f = row.read(t, opts);
    if (f && f.candidates.length > 0) return f;
  }
  return undefined;
}

export function parseWhole(text: string, opts: ResolvedOptions): Fragment | undefined {
  const t = fromChinese(text);
  const f = readFirst(t, opts);
  if (f) {
    if (t !== text && CHINESE_MARKS.test(text) && !OTHER_CJK.test(text)) {
      for (const c of f.candidates) c.label = 'Chinese date';
    }
    return f;
  }
  // Another language's names are looked up only once no reader took the text as it is, and
  // not for the texts the search found, which it found in the English layouts.
  if (opts.probe) return undefined;
  const english = fromLocale(t, opts.zone);
  return english === t ? undefined : readFirst(english, opts);
}

/**
 * Both searches ask about the same stretches of text, and a log repeats itself: each distinct
 * text is read once.
 */
class OnceReader implements Reader {
  readonly seen = new Map<string, Fragment | undefined>();

  read(found: string, probe: ResolvedOptions): Fragment | undefined {
    if (!this.seen.has(found)) this.seen.set(found, parseWhole(found, probe));
    return this.seen.get(found);
  }
}

/** The timestamps the first search pattern finds that read confidently (dates not placed). */
function patternHits(text: string, probe: ResolvedOptions, reader: Reader): Hit[] {
  const hits: Hit[] = [];
  // exec on the shared pattern rather than matchAll, which copies the pattern on every call
  EXTRACT.lastIndex = 0;
  for (let m = EXTRACT.exec(text); m; m = EXTRACT.exec(text)) {
    const found = m[0].trim();
    const start = m.index;
    const end = start + found.length;
    if (TEN_DIGITS.test(found) && gluedToIdentifier(text, start, end)) continue;
    const f = reader.read(found, probe);
    if (f && f.candidates[f.primary]?.confident === true) {
      hits.push({ start, end, found, confident: true });
    }
  }
  return hits;
}

/** How many separate timestamps the hits make, counting overlapping ones once. */
function distinct(hits: Hit[]): number {
  // most lines have one timestamp, found by both searches: no sorted copy is made for them
  if (hits.length < 2) return hits.length;
  if (hits.length === 2) {
    const [a, b] = hits as [Hit, Hit];
    return a.start <= b.start ? (b.start >= a.end ? 2 : 1) : a.start >= b.end ? 2 : 1;
  }
  let n = 0;
  let reach = -1;
  for (const h of [...hits].sort((a, b) => a.start - b.start)) {
    if (h.start >= reach) n++;
    reach = Math.max(reach, h.end);
  }
  return n;
}

/**
 * A date found in a line and followed by zone text that it did not take was read on the wrong
 * clock, or on a guessed one: it is not trusted, and says why.
 */
function flagUnreadZone(text: string, end: number, readings: Candidate[]): void {
  const dates = readings.filter((c) => c.zone !== undefined);
  const unread = dates.length > 0 ? unreadZone(text, end) : undefined;
  if (unread === undefined) return;
  for (const c of dates) {
    c.confident = false;
    c.notes.push(`The zone "${unread}" wasn't understood — read without it`);
  }
}

export function extract(text: string, opts: ResolvedOptions): FoundFragment | undefined {
  if (!ASCII_DIGIT.test(text)) return undefined; // every timestamp either search finds has digits
  const reader = new OnceReader();
  // Written out: spreading the options into a new record costs more than the reading itself.
  const probe: ResolvedOptions = {
    zone: opts.zone,
    dateOrder: opts.dateOrder,
    numberUnit: opts.numberUnit,
    now: opts.now,
    probe: true,
  };
  const first = patternHits(text, probe, reader);
  const all = searchHits(text, opts, probe, reader);
  const p = first[0];
  // A reading that takes the first pattern's timestamp with more of its text (a zone, an
  // offset, am/pm, a sign, a zone named first) is the sounder one, confident or not.
  const chosen = p
    ? (all.find((h) => h.start <= p.start && h.end >= p.end && h.end - h.start > p.end - p.start) ??
      p)
    : all.find((h) => h.confident);
  if (!chosen) return undefined;
  // The probe read the chosen text already; only readings it could not place on a zone's
  // clock need reading again.
  const probed = reader.seen.get(chosen.found);
  const placed = probed?.candidates.every((c) => c.zone === undefined || c.zone.kind === 'fixed');
  const f = placed ? probed : parseWhole(chosen.found, opts);
  if (!f) return undefined;
  const candidates = f.candidates;

  flagUnreadZone(text, chosen.end, candidates);
  // The other timestamps of the line follow as readings of their own, named by their text.
  const others = all.filter((h) => h.confident && (h.end <= chosen.start || h.start >= chosen.end));
  for (const h of others.slice(0, FURTHER_MAX)) {
    const g = parseWhole(h.found, opts);
    const c = g?.candidates[g.primary];
    if (!c) continue;
    c.detail = h.found;
    flagUnreadZone(text, h.end, [c]);
    candidates.push(c);
  }
  if (text.length > CONFIDENT_FOUND_MAX) {
    for (const c of candidates) c.confident = false;
  }
  const hits = [...first, ...all.filter((h) => h.confident)];
  return {
    candidates,
    primary: f.primary,
    found: chosen.found,
    more: Math.max(0, distinct(hits.length ? hits : [chosen]) - 1),
  };
}

/** Every defensible reading of the text, one of them primary; undefined when there is none. */
// Both arguments are taken as unknown at run time: whatever a page hands over, parse answers.
export function parse(input: unknown, options?: ParseOptions): ParseResult | undefined {
  const opts = resolveOptions(options);
  const text = normalize(input);
  if (text === '' || text.length > TEXT_MAX) return undefined;
  const whole = text.length <= WHOLE_MAX ? parseWhole(text, opts) : undefined;
  if (whole) return { text, candidates: whole.candidates, primary: whole.primary };
  const found = extract(text, opts);
  if (!found) return undefined;
  return {
    text,
    candidates: found.candidates,
    primary: found.primary,
    found: found.found,
    more: found.more,
  };
}

/** True when the primary reading is sure enough to show unasked. */
export function isConfident(result: unknown): boolean {
  if (result === null || typeof result !== 'object') return false;
  const r = result as Partial<ParseResult>;
  if (!Array.isArray(r.candidates) || typeof r.primary !== 'number') return false;
  return r.candidates[r.primary]?.confident === true;
}
