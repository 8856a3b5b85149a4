import type { Candidate, ResolvedOptions } from '../types.ts';

// Reads nothing yet: compact digit dates have not landed.
export function compactDate(_digits: string, _opts: ResolvedOptions): Candidate | undefined {
  return undefined;
}
