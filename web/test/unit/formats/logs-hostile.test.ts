// The log readers and the search inside lines must come back from any text up to the driver's
// limits, and what they give must be well formed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { READERS } from '../../../src/engine/readers.ts';
import { parse } from '../../../src/engine/parse.ts';
import { inRange } from '../../../src/engine/range.ts';
import type { Fragment, ResolvedOptions } from '../../../src/engine/types.ts';
import { adversarial, adversarialLogs, handMade, handMadeLogs } from '../../adversarial.ts';
import { NOW } from './helpers.ts';

const OPTS: ResolvedOptions[] = [
  { zone: 'Asia/Shanghai', dateOrder: 'MDY', numberUnit: 'auto', now: NOW },
  { zone: 'America/New_York', dateOrder: 'DMY', numberUnit: 'ms', now: NOW },
];

function wellFormed(f: Fragment | undefined, what: string) {
  if (f === undefined) return;
  assert.ok(f.candidates.length > 0, `${what}: empty fragment`);
  assert.ok(f.primary >= 0 && f.primary < f.candidates.length, `${what}: primary ${f.primary}`);
  for (const c of f.candidates) assert.ok(inRange(c.ns), `${what}: ${c.ns} out of range`);
}

// every reader after the ordinary ones: the log layouts, the rewrites and the times of day
const LATER = READERS.filter((r) => r.family !== 'ordinary').map((r) => r.read);

test('each log reader survives hostile text', () => {
  const fixed = [...handMade(160), ...handMade(2000), ...handMadeLogs(160), ...handMadeLogs(2000)];
  for (const fmt of LATER) {
    for (const opts of OPTS) {
      for (const text of fixed) wellFormed(fmt(text, opts), `${fmt.name} ${text.slice(0, 40)}`);
    }
    fc.assert(
      fc.property(
        fc.oneof(adversarial(160), adversarialLogs(160)),
        fc.constantFrom(...OPTS),
        (text, opts) => wellFormed(fmt(text, opts), fmt.name),
      ),
      { numRuns: 200, seed: 1317 },
    );
  }
});

test('the search inside lines survives hostile text up to the limit', () => {
  const check = (text: string, opts: ResolvedOptions) => {
    const r = parse(text, opts);
    wellFormed(r, `parse ${JSON.stringify(text.slice(0, 40))}`);
    if (r?.found !== undefined) {
      assert.ok(r.text.includes(r.found), `found ${r.found} not in the text`);
      assert.ok(Number.isInteger(r.more) && r.more! >= 0);
    }
  };
  for (const text of handMadeLogs(2000)) check(text, OPTS[0]!);
  fc.assert(fc.property(adversarialLogs(2000), fc.constantFrom(...OPTS), check), {
    numRuns: 300,
    seed: 1318,
  });
});
