// Clean-up of selected text before any recogniser sees it: odd blanks, full-width digits,
// trailing punctuation, surrounding quotes or brackets, and a leading "key:" or "key=".

/** Opening characters and their closing partners. */
export const PAIRS: Readonly<Record<string, string>> = {
  '"': '"',
  "'": "'",
  '`': '`',
  '\u201c': '\u201d',
  '\u2018': '\u2019',
  '(': ')',
  '[': ']',
  '{': '}',
  '<': '>',
  '\u00ab': '\u00bb',
  '\u300c': '\u300d',
};

const FULL_WIDTH = /[\uff10-\uff19\uff1a\uff0c]/g;
/**
 * Anything the first clean-up step would change: an odd blank, a full-width form, a blank
 * run. The blanks other than the space are those of \s, spelled out: one class is looked for
 * faster than a negated class and alternatives.
 */
const ODD_TEXT =
  /[\t-\r\u00a0\u1680\u2000-\u200b\u2028\u2029\u202f\u205f\u3000\ufeff\uff10-\uff19\uff1a\uff0c]| {2}/;
/**
 * Runs of whitespace (the zero-width space among it) that one blank replaces: a lone blank
 * already is one.
 */
const BLANK_RUNS = /[\s\u200b]{2,}|[^\S ]|\u200b/g;
const KEY_VALUE = /^["']?[A-Za-z_][\w.\-]*["']?\s*[:=]\s*(.+)$/;
const KEPT_KEYS = /^(utc|gmt|t)$/i;

function fullWidth(c: string): string {
  const code = c.charCodeAt(0);
  if (code === 0xff1a) return ':';
  if (code === 0xff0c) return ',';
  return String.fromCharCode(code - 0xff10 + 0x30);
}

// Walked by hand: the pattern [,;:.]+$ backtracks quadratically over long runs of commas.
function dropTrailingPunctuation(t: string): string {
  let end = t.length;
  while (end > 0 && ',;:.'.includes(t[end - 1]!)) end--;
  return t.slice(0, end);
}

function pass(t: string): string {
  t = dropTrailingPunctuation(t).trim();
  if (t.length > 1) {
    const close = PAIRS[t[0]!];
    if (close !== undefined && t[t.length - 1] === close) t = t.slice(1, -1).trim();
  }
  // a key begins with a letter, an underscore or a quote: a number or a date never does
  const c = t.charCodeAt(0) | 0x20;
  const kv =
    (c >= 0x61 && c <= 0x7a) || c === 0x7f || c === 0x22 || c === 0x27 ? KEY_VALUE.exec(t) : null;
  if (kv) {
    const key = t.slice(0, t.search(/[:=]/)).replace(/["']/g, '');
    if (!KEPT_KEYS.test(key)) t = kv[1]!.trim();
  }
  return t;
}

export function normalize(raw: unknown): string {
  if (typeof raw !== 'string') return '';
  // Most selections hold no odd blank, no full-width digit and no run of blanks: those are
  // only trimmed, sparing three passes over (and copies of) a long text.
  let t = ODD_TEXT.test(raw)
    ? raw.replace(BLANK_RUNS, ' ').replace(FULL_WIDTH, fullWidth).trim()
    : raw.trim();
  for (let i = 0; i < 4; i++) {
    const next = pass(t);
    if (next === t) break;
    t = next;
  }
  return t;
}
