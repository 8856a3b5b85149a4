// Property-based checks: the engine must never throw, and its results must keep their shape, for
// any input at all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import {
  copyRows,
  epochs,
  inRange,
  inZone,
  isConfident,
  isoUtc,
  normalize,
  parse,
  relative,
  toMs,
  wallTime,
  wallToEpochMs,
} from '../../src/engine/index.ts';
import type { ParseOptions } from '../../src/engine/index.ts';

const anyUnit = fc.integer({ min: 0, max: 0xffff }).map((c) => String.fromCharCode(c));
const tricky = fc.constantFrom(
  ...'0123456789,_ .+-:=;"\'`()[]{}<>TZtzUTCGMutcgm'.split(''),
  '\u00ab',
  '\u00bb',
  '\u300c',
  '\u300d',
  '\u201c',
  '\u201d',
  '\u00a0',
  '\u200b',
  '\u2028',
  '\u3000',
  '\ufeff',
  '\uff11',
  '\uff1a',
  '\uff0c',
  '\u5e74',
  '\u6708',
  '\u65e5',
  '\ud800',
  '\udfff',
  '\u0000',
  '\n',
  '\t',
);
const pieces = fc.oneof(
  { weight: 3, arbitrary: fc.string({ unit: fc.oneof(anyUnit, tricky), maxLength: 12 }) },
  { weight: 3, arbitrary: fc.stringMatching(/^[+-]?\d{1,30}(\.\d{0,25})?$/) },
  {
    weight: 2,
    arbitrary: fc.stringMatching(
      /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}([.,]\d{1,12})?)?( ?(Z|[+-]\d{2}:?\d{2}|UTC|GMT))?$/,
    ),
  },
  { weight: 1, arbitrary: fc.stringMatching(/^\d{1,3}([,_ ]\d{3}){1,8}$/) },
  { weight: 1, arbitrary: fc.constantFrom('ts=', '"created_at": ', 'UTC: ', 'key = ', '{', '}') },
  { weight: 1, arbitrary: fc.nat({ max: 2100 }).map((n) => '9'.repeat(n)) },
  { weight: 1, arbitrary: fc.nat({ max: 2100 }).map((n) => ' '.repeat(n)) },
);
const texts = fc.oneof(
  fc.array(pieces, { maxLength: 24 }).map((a) => a.join('')),
  fc.array(pieces, { maxLength: 6 }).map((a) => a.join(' ') + ' 1730793600'),
  fc.string({ unit: anyUnit, maxLength: 2001 }),
);
const options = fc.record(
  {
    zone: fc.oneof(
      fc.constantFrom('UTC', 'Asia/Shanghai', 'america/new_york', 'auto', '', 'Mars/Base', ' z '),
      fc.anything(),
    ),
    dateOrder: fc.oneof(fc.constantFrom('DMY', 'MDY'), fc.anything()),
    numberUnit: fc.oneof(fc.constantFrom('auto', 's', 'ms', 'us', 'ns', 'hours'), fc.anything()),
    now: fc.oneof(fc.double(), fc.integer({ min: -8.64e15, max: 8.64e15 }), fc.anything()),
  },
  { requiredKeys: [] },
);

function checkResult(input: unknown, opts: unknown): void {
  const r = parse(input, opts as ParseOptions);
  assert.equal(typeof isConfident(r), 'boolean');
  if (r === undefined) return;
  assert.equal(r.text, normalize(input));
  assert.ok(r.text.length > 0 && r.text.length <= 2000);
  assert.ok(r.candidates.length > 0);
  assert.ok(Number.isInteger(r.primary) && r.primary >= 0 && r.primary < r.candidates.length);
  for (const c of r.candidates) {
    assert.equal(typeof c.ns, 'bigint');
    assert.ok(inRange(c.ns), `ns ${c.ns} out of range`);
    assert.equal(typeof c.confident, 'boolean');
    // Every reading must be displayable.
    copyRows(c.ns, inZone(c.ns, 'Pacific/Chatham', true));
    relative(c.ns, 0);
  }
  if (r.found !== undefined) {
    assert.ok(r.text.includes(r.found), `found ${r.found} not in text`);
    assert.ok(Number.isInteger(r.more) && r.more! >= 0);
  } else {
    assert.equal(r.more, undefined);
  }
}

test('parse never throws and keeps its invariants for adversarial text', () => {
  fc.assert(
    fc.property(texts, options, (t, o) => checkResult(t, o)),
    { numRuns: 1500 },
  );
});

test('parse never throws for values that are not text', () => {
  fc.assert(
    fc.property(fc.anything(), fc.anything(), (v, o) => checkResult(v, o)),
    { numRuns: 300 },
  );
});

const MAX = 8_640_000_000_000_000_000_000n;
const instants = fc.bigInt({ min: -MAX + 1n, max: MAX - 1n });

test('UTC formatting agrees with the platform Date wherever Date can say', () => {
  fc.assert(
    fc.property(instants, (ns) => {
      const ms = toMs(ns);
      const d = new Date(ms);
      const w = wallTime(ms, 'UTC');
      assert.deepEqual(
        [w.year, w.month, w.day, w.hour, w.minute, w.second, w.weekday],
        [
          d.getUTCFullYear(),
          d.getUTCMonth() + 1,
          d.getUTCDate(),
          d.getUTCHours(),
          d.getUTCMinutes(),
          d.getUTCSeconds(),
          d.getUTCDay(),
        ],
      );
      // Date writes the same expanded-year ISO form, to the millisecond.
      const msIso = isoUtc(BigInt(ms) * 1_000_000n);
      assert.equal(msIso, d.toISOString().replace('.000Z', 'Z'));
      assert.equal(isoUtc(ns).slice(0, 19), msIso.slice(0, 19));
      const e = epochs(ns);
      assert.equal(BigInt(e.ms), BigInt(ms));
      assert.ok(BigInt(e.s) * 1_000_000_000n <= ns && ns < (BigInt(e.s) + 1n) * 1_000_000_000n);
    }),
    { numRuns: 1000 },
  );
});

const ZONES = [
  'America/New_York',
  'Europe/Berlin',
  'Australia/Lord_Howe',
  'Asia/Kolkata',
  'America/St_Johns',
  'Pacific/Chatham',
  'Asia/Shanghai',
  'America/Sao_Paulo',
];

test('a wall reading placed back in its zone gives an instant with the same reading', () => {
  fc.assert(
    fc.property(
      fc.integer({ min: -2_208_988_800, max: 4_102_444_800 }),
      fc.constantFrom(...ZONES),
      (sec, zone) => {
        const ms = sec * 1000;
        const w = wallTime(ms, zone);
        const r = wallToEpochMs(w, zone);
        assert.notEqual(r.mark, 'gap');
        assert.deepEqual(wallTime(r.ms, zone), w);
        if (r.mark === undefined) assert.equal(r.ms, ms);
        else assert.ok(r.ms <= ms);
      },
    ),
    { numRuns: 2000 },
  );
});
