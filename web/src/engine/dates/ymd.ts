import type { Recogniser } from '../types.ts';

// Reads nothing yet: the calendar-date reader for this layout has not landed.
export const fmtYmd: Recogniser = () => undefined;
