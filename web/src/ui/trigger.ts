// What a selection brings up, wherever it was made: the page floater and the desktop card window
// answer a selection by the same rule.
import { isConfident, type ParseResult } from '../engine/index.ts';
import type { Trigger } from './settings-model.ts';

export interface Gesture {
  /** The modifier (Alt, ⌥) was held. */
  alt: boolean;
  /** Asked for outright (the shortcut, the menu): no trigger applies and any reading is shown. */
  force?: boolean;
}

/**
 * "pill" or "card": what comes up. "ignored": the trigger wants the modifier held and it was not,
 * so the selection does not count and the text is not read. "unsure": the text was read and is not
 * confidently a time.
 */
export type Outcome = 'pill' | 'card' | 'ignored' | 'unsure';

/** `read` reads the text (into the card that would show it); it is called at most once. */
export function selectionOutcome(
  trigger: Trigger,
  gesture: Gesture,
  read: () => ParseResult | undefined,
): Outcome {
  if (gesture.force) {
    read();
    return 'card';
  }
  if (trigger === 'modifier' && !gesture.alt) return 'ignored';
  const r = read();
  if (!r || !isConfident(r)) return 'unsure';
  return trigger === 'button' ? 'pill' : 'card';
}
