import type { Recogniser } from './types.ts';

// Reads nothing yet: the identifier readers have not landed.
export const fmtIds: Recogniser = () => undefined;
