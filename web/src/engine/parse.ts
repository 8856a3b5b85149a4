// The parse driver: clean the text, try every recogniser on the whole of it, and failing that look
// for a timestamp inside it.
import type {
  FoundFragment,
  Fragment,
  ParseOptions,
  ParseResult,
  ResolvedOptions,
} from './types.ts';
import { canonicalZone, localZone } from './zone.ts';
import { normalize } from './normalize.ts';
import { READERS } from './log-formats.ts';
import { fromChinese } from './dates/chinese.ts';

/** Longest text the recognisers read whole. */
const WHOLE_MAX = 160;
/** Longest text read at all. */
const TEXT_MAX = 2000;
/** A timestamp found in a text longer than this never opens the card unasked. */
const CONFIDENT_FOUND_MAX = 80;

export const EXTRACT =
  /\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(?::\d{2}(?:[.,]\d{1,9})?)?(?:\s?(?:Z|[+-]\d{2}(?::?\d{2})?|UTC|GMT)(?![A-Za-z]))?|(?<![\w.])\d{10}(?:\d{3}){0,3}(?:\.\d{1,9})?(?![\w.])/gi;

const CHINESE_MARKS = /[年月日时点分秒]/;

function field(options: unknown, key: keyof ParseOptions): unknown {
  if (options === null || typeof options !== 'object') return undefined;
  try {
    return (options as Record<string, unknown>)[key];
  } catch {
    return undefined;
  }
}

/** The options as recognisers see them: zone canonical, every default filled in. */
export function resolveOptions(options?: unknown): ResolvedOptions {
  const unit = field(options, 'numberUnit');
  const now = field(options, 'now');
  return {
    zone: canonicalZone(field(options, 'zone')) ?? localZone(),
    dateOrder: field(options, 'dateOrder') === 'DMY' ? 'DMY' : 'MDY',
    // A value that names no unit is kept (as text): the number reader then prefers its first
    // reading and infers nothing. null is how JSON says a member is absent.
    numberUnit: unit === undefined || unit === null ? 'auto' : typeof unit === 'string' ? unit : '',
    now: typeof now === 'number' && Number.isFinite(now) ? Math.floor(now) : Date.now(),
  };
}

export function parseWhole(text: string, opts: ResolvedOptions): Fragment | undefined {
  const t = fromChinese(text);
  for (const recognise of READERS) {
    const f = recognise(t, opts);
    if (!f || f.candidates.length === 0) continue;
    if (t !== text && CHINESE_MARKS.test(text)) {
      for (const c of f.candidates) c.label = 'Chinese date';
    }
    return f;
  }
  return undefined;
}

export function extract(text: string, opts: ResolvedOptions): FoundFragment | undefined {
  const hits: { fragment: Fragment; found: string }[] = [];
  EXTRACT.lastIndex = 0; // matchAll starts where the shared pattern was last left
  for (const m of text.matchAll(EXTRACT)) {
    const found = m[0].trim();
    const f = parseWhole(found, opts);
    if (f && f.candidates[f.primary]?.confident === true) hits.push({ fragment: f, found });
  }
  const first = hits[0];
  if (!first) return undefined;
  if (text.length > CONFIDENT_FOUND_MAX) {
    for (const c of first.fragment.candidates) c.confident = false;
  }
  return {
    candidates: first.fragment.candidates,
    primary: first.fragment.primary,
    found: first.found,
    more: hits.length - 1,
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
