// Every reader must come back, quickly, from any text up to the lengths the driver lets
// through, and whatever it gives must be well formed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { FORMATS } from '../../../src/engine/readers.ts';
import { parse } from '../../../src/engine/parse.ts';
import { inRange } from '../../../src/engine/number.ts';
import { parseZoneTail } from '../../../src/engine/zone-tail.ts';
import { fromChinese } from '../../../src/engine/dates/chinese.ts';
import type { Fragment, ResolvedOptions } from '../../../src/engine/types.ts';
import { adversarial, handMade } from '../../adversarial.ts';
import { NOW } from './helpers.ts';

const OPTS: ResolvedOptions[] = [
  { zone: 'Asia/Shanghai', dateOrder: 'MDY', numberUnit: 'auto', now: NOW },
  { zone: 'America/New_York', dateOrder: 'DMY', numberUnit: 'ms', now: NOW },
];
// Whole-text readers only ever see this much; they are also tried on the full limit so that a
// caller that forgets the bound still comes back.
const WHOLE = 160;
const LIMIT = 2000;

function wellFormed(f: Fragment | undefined, what: string) {
  if (f === undefined) return;
  assert.ok(f.candidates.length > 0, `${what}: empty fragment`);
  assert.ok(f.primary >= 0 && f.primary < f.candidates.length, `${what}: primary ${f.primary}`);
  for (const c of f.candidates) {
    assert.ok(inRange(c.ns), `${what}: ${c.ns} out of range`);
    assert.ok(Array.isArray(c.notes), what);
  }
}

test('each whole-text reader survives hostile text', () => {
  for (const fmt of FORMATS) {
    for (const opts of OPTS) {
      for (const text of [...handMade(WHOLE), ...handMade(LIMIT)]) {
        wellFormed(fmt(text, opts), `${fmt.name} ${JSON.stringify(text.slice(0, 40))}`);
      }
    }
    fc.assert(
      fc.property(adversarial(WHOLE), fc.constantFrom(...OPTS), (text, opts) => {
        wellFormed(fmt(text, opts), fmt.name);
      }),
      { numRuns: 300, seed: 20241105 },
    );
    fc.assert(
      fc.property(adversarial(LIMIT), (text) => wellFormed(fmt(text, OPTS[0]!), fmt.name)),
      { numRuns: 40, seed: 1105 },
    );
  }
});

test('the zone designator and Chinese rewrite survive hostile text', () => {
  for (const text of handMade(LIMIT)) {
    parseZoneTail(text, { zone: 'UTC' });
    fromChinese(text);
  }
  fc.assert(
    fc.property(adversarial(WHOLE), (text) => {
      const tail = parseZoneTail(text, { zone: 'Asia/Shanghai' });
      if (tail) assert.ok(tail.notes.length <= 1);
      const rewritten = fromChinese(text);
      // text without a Chinese date or time word is left exactly as it was
      if (!/[年月日号时點点分秒午晨晚礼周星]/.test(text)) assert.equal(rewritten, text);
    }),
    { numRuns: 500, seed: 7 },
  );
});

test('parse survives hostile text up to its limit', () => {
  for (const text of handMade(LIMIT)) {
    const r = parse(text, { zone: 'Asia/Shanghai', now: NOW });
    wellFormed(r, `parse ${JSON.stringify(text.slice(0, 40))}`);
  }
  fc.assert(
    fc.property(adversarial(LIMIT), fc.constantFrom(...OPTS), (text, opts) => {
      const r = parse(text, opts);
      wellFormed(r, 'parse');
      if (r?.found !== undefined) assert.ok(r.text.includes(r.found));
    }),
    { numRuns: 300, seed: 11 },
  );
});
