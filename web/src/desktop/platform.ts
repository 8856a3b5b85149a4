// Which desktop the page runs on, from the web view's platform string.

export type Platform = 'mac' | 'windows' | 'linux';

export function platformOf(s: string): Platform {
  if (s.includes('Mac')) return 'mac';
  if (s.includes('Win')) return 'windows';
  return 'linux';
}

/** Looked at once, on load. */
export const platform: Platform = platformOf(
  typeof navigator === 'undefined' ? '' : navigator.platform || '',
);
