import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from '../../../src/engine/index.ts';
import type { Trigger } from '../../../src/ui/settings-model.ts';
import { selectionOutcome, type Gesture, type Outcome } from '../../../src/ui/trigger.ts';

// A bare epoch reads confidently; a word does not read at all.
const CONFIDENT = '1730793600';
const NOT_A_TIME = 'hello';

test('a selection brings up the pill, the card or nothing, by the trigger and the reading', () => {
  const cases: [Trigger, Gesture, string, Outcome, boolean][] = [
    // trigger, gesture, text, outcome, whether the text was read
    ['button', { alt: false }, CONFIDENT, 'pill', true],
    ['button', { alt: true }, CONFIDENT, 'pill', true],
    ['instant', { alt: false }, CONFIDENT, 'card', true],
    ['modifier', { alt: true }, CONFIDENT, 'card', true],
    ['modifier', { alt: false }, CONFIDENT, 'ignored', false],
    ['button', { alt: false }, NOT_A_TIME, 'unsure', true],
    ['instant', { alt: false }, NOT_A_TIME, 'unsure', true],
    // asked for outright: any reading, no trigger, never the pill
    ['button', { alt: false, force: true }, NOT_A_TIME, 'card', true],
    ['modifier', { alt: false, force: true }, CONFIDENT, 'card', true],
  ];
  for (const [trigger, gesture, text, want, wantRead] of cases) {
    let reads = 0;
    const got = selectionOutcome(trigger, gesture, () => {
      reads++;
      return parse(text, { zone: 'UTC' });
    });
    const label = `${trigger} ${JSON.stringify(gesture)} ${text}`;
    assert.equal(got, want, label);
    assert.equal(reads, wantRead ? 1 : 0, label);
  }
});
