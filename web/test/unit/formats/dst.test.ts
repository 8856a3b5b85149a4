import { test } from 'node:test';
import assert from 'node:assert/strict';
import { iso, primaryOf, read } from './helpers.ts';

const GAP = (zone: string) =>
  `That time doesn't exist in ${zone} (clocks jumped forward) — moved later`;
const OVERLAP = (zone: string) =>
  `That time happens twice in ${zone} (clocks went back) — showing the first`;

// Two zones on northern rules, two on southern ones, where the clocks change in the
// opposite months of the year.
const CASES: [string, string, string, string][] = [
  // zone, wall text, instant, note
  ['America/New_York', '2024-03-10 02:30', '2024-03-10T07:30:00.000Z', GAP('America/New_York')],
  ['America/New_York', '2024-11-03 01:30', '2024-11-03T05:30:00.000Z', OVERLAP('America/New_York')],
  ['Europe/Berlin', '2024-03-31 02:30', '2024-03-31T01:30:00.000Z', GAP('Europe/Berlin')],
  ['Europe/Berlin', '2024-10-27 02:30', '2024-10-27T00:30:00.000Z', OVERLAP('Europe/Berlin')],
  ['Australia/Sydney', '2024-10-06 02:30', '2024-10-05T16:30:00.000Z', GAP('Australia/Sydney')],
  ['Australia/Sydney', '2024-04-07 02:30', '2024-04-06T15:30:00.000Z', OVERLAP('Australia/Sydney')],
  ['Pacific/Auckland', '2024-09-29 02:30', '2024-09-28T14:30:00.000Z', GAP('Pacific/Auckland')],
  ['Pacific/Auckland', '2024-04-07 02:30', '2024-04-06T13:30:00.000Z', OVERLAP('Pacific/Auckland')],
];

test('wall times in a gap move later and in an overlap take the first, with a note', () => {
  for (const [zone, text, at, note] of CASES) {
    // read in the zone as the reading zone, and as a zone named by the text itself
    for (const [input, readIn, kind] of [
      [text, zone, 'assumed'],
      [`${text} ${zone}`, 'UTC', 'iana'],
    ] as const) {
      const c = primaryOf(read(input, readIn));
      assert.equal(iso(c), at, input);
      assert.deepEqual(c?.notes, [note], input);
      assert.deepEqual(c?.zone, { kind, id: zone }, input);
    }
  }
});

test('an explicit offset is never moved by the zone rules', () => {
  const c = primaryOf(read('2024-03-10 02:30 -05:00', 'America/New_York'));
  assert.equal(iso(c), '2024-03-10T07:30:00.000Z');
  assert.deepEqual(c?.notes, []);
  const other = primaryOf(read('2024-03-10T02:30:00-05:00[America/New_York]', 'UTC'));
  assert.equal(iso(other), '2024-03-10T07:30:00.000Z');
  // by then New York had moved to -04:00
  assert.deepEqual(other?.notes, [
    "Offset -05:00 doesn't match America/New_York — used the offset",
  ]);
});

test('the same wall time away from a change carries no note in either hemisphere', () => {
  assert.deepEqual(primaryOf(read('2024-07-01 02:30', 'Australia/Sydney'))?.notes, []);
  assert.equal(
    iso(primaryOf(read('2024-07-01 02:30', 'Australia/Sydney'))),
    '2024-06-30T16:30:00.000Z',
  );
  assert.deepEqual(primaryOf(read('2024-07-01 12:00', 'Europe/Berlin'))?.notes, []);
});
