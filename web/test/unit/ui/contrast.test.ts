import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DARK_TOKENS, LIGHT_TOKENS } from '../../../src/ui/tokens.ts';

type Rgba = [number, number, number, number];

function parse(value: string): Rgba {
  const hex = /^#([0-9a-f]{6})$/i.exec(value);
  if (hex) {
    const n = parseInt(hex[1]!, 16);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255, 1];
  }
  const m = /^rgba\((\d+),\s*(\d+),\s*(\d+),\s*([\d.]+)\)$/.exec(value);
  assert.ok(m, `not a colour: ${value}`);
  return [Number(m[1]), Number(m[2]), Number(m[3]), Number(m[4])];
}

/** Paints each layer over the one before, the first being opaque, as the pages stack them. */
function paint(layers: Rgba[]): Rgba {
  let [r, g, b] = layers[0]!;
  for (const [lr, lg, lb, a] of layers.slice(1)) {
    r = Math.round(lr * a + r * (1 - a));
    g = Math.round(lg * a + g * (1 - a));
    b = Math.round(lb * a + b * (1 - a));
  }
  return [r, g, b, 1];
}

function luminance([r, g, b]: Rgba): number {
  const lin = (c: number) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

function ratio(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

// Every pairing the pages draw: [foreground, its background layers (bottom first), minimum].
// The text greys also sit on the fill of hover and active rows (the zone picker's active row,
// the zone rows, the card's tags); the focus ring is drawn just outside its control, on the
// control's surroundings; a field's border lies on the field's own surface and meets the one
// around it.
const PAIRS: [string, string[], number][] = [
  ['text', ['surface-raised', 'fill-strong'], 4.5],
  ['text-secondary', ['surface-raised', 'fill'], 4.5],
  ['text-secondary', ['surface', 'fill'], 4.5],
  ['text-secondary', ['bg-alt', 'fill'], 4.5],
  ['text-secondary', ['accent-soft'], 4.5],
  ['text-tertiary', ['surface-raised', 'fill'], 4.5],
  ['text-tertiary', ['bg-alt', 'fill'], 4.5],
  ['text-tertiary', ['surface', 'nav'], 4.5],
  ['text-tertiary', ['accent-soft'], 4.5],
  ['text-tertiary', ['bg'], 4.5],
  ['accent-text', ['accent-soft'], 4.5],
  ['accent-text', ['surface-raised', 'fill'], 4.5],
  ['warning', ['surface-raised'], 4.5],
  ['success', ['surface-raised'], 4.5],
  ['on-ink', ['ink'], 4.5],
  ['focus', ['surface'], 3],
  ['focus', ['bg-alt', 'fill'], 3],
  ['focus', ['accent-soft'], 3],
  ['focus', ['surface-raised', 'fill'], 3],
];
const BORDERS: [string, string][] = [
  ['surface', 'surface'],
  ['surface', 'bg-alt'],
  ['surface', 'surface-raised'],
];

test('text, focus ring and field borders keep their contrast in both schemes', () => {
  const failures: string[] = [];
  for (const [scheme, rows] of [
    ['light', LIGHT_TOKENS],
    ['dark', DARK_TOKENS],
  ] as const) {
    const tok = new Map(rows.map(([k, v]) => [k.replace(/^--ov-/, ''), v]));
    const colour = (name: string) => parse(tok.get(name)!);
    for (const [fg, layers, min] of PAIRS) {
      const bg = paint(layers.map(colour));
      const r = ratio(paint([bg, colour(fg)]), bg);
      if (r < min) failures.push(`${scheme} ${fg} on ${layers.join('+')}: ${r.toFixed(2)}`);
    }
    for (const [own, around] of BORDERS) {
      const border = paint([colour(own), colour('separator-strong')]);
      for (const side of [own, around]) {
        const r = ratio(border, colour(side));
        if (r < 3)
          failures.push(`${scheme} field border on ${own} beside ${side}: ${r.toFixed(2)}`);
      }
    }
  }
  assert.deepEqual(failures, []);
});
