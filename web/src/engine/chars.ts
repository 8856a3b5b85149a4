// Character classes by code unit, for the hot paths that look at a text before any pattern runs.

/** Whitespace as \s of a pattern takes it. */
export function isSpace(c: number): boolean {
  if (c === 0x20 || (c >= 0x09 && c <= 0x0d)) return true;
  if (c < 0xa0) return false;
  return (
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

export function isDigit(c: number): boolean {
  return c >= 0x30 && c <= 0x39;
}

/** An ASCII letter of either case. */
export function isLetter(c: number): boolean {
  const l = c | 0x20;
  return l >= 0x61 && l <= 0x7a;
}

/**
 * The three characters from `at` as one number, case folded, so that a word's first letters
 * are looked up in a set without a string being made; -1 when any is not an ASCII letter.
 */
export function key3(text: string, at = 0): number {
  let k = 0;
  for (let i = at; i < at + 3; i++) {
    const c = text.charCodeAt(i);
    if (!isLetter(c)) return -1;
    k = (k << 8) | (c | 0x20);
  }
  return k;
}
