// Pattern pieces shared by the English date layouts; every pattern that uses them ignores case.

/** One capture, the month name, with an optional dot. */
export const MON =
  '(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\\.?';

/** No capture: a weekday name with an optional dot. */
export const WD =
  '(?:mon(?:day)?|tue(?:s(?:day)?)?|wed(?:nesday)?|thu(?:r(?:s(?:day)?)?)?|fri(?:day)?|sat(?:urday)?|sun(?:day)?)\\.?';

/** The time of day in five captures: hour, minute, optional second, optional fraction, optional
 * a/p of am/pm. */
export const TIME_PARTS =
  '(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?(?:\\s*([ap])\\.?m\\.?(?![a-z]))?';

/** The time parts of a match whose TIME_PARTS captures begin at index `at`. */
export function timeParts(m: RegExpExecArray, at: number) {
  return [m[at], m[at + 1], m[at + 2], m[at + 3], m[at + 4]] as const;
}
