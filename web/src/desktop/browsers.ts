// Web browsers read their own selections better than the host can; the card leaves their
// selections alone unless the settings ask for them. The list is shared with the host
// (shared/browsers.json), and so is the rule: the id or the name, its A to Z lowered, begins with
// one of the prefixes or is one of the programs, optionally followed by one ".exe".
import { BROWSER_PREFIXES, BROWSER_PROGRAMS } from './gen/browsers.ts';

export interface AppIdentity {
  id?: unknown;
  name?: unknown;
}

// Only A to Z: other letters must not change what a name matches.
const asciiLower = (s: string): string => s.replace(/[A-Z]/g, (c) => c.toLowerCase());

function matches(text: string): boolean {
  if (BROWSER_PREFIXES.some((prefix) => text.startsWith(prefix))) return true;
  const program = text.endsWith('.exe') ? text.slice(0, -4) : text;
  return BROWSER_PROGRAMS.includes(program);
}

export function isBrowser(app: AppIdentity | null | undefined): boolean {
  if (!app || typeof app !== 'object') return false;
  const id = typeof app.id === 'string' ? app.id : '';
  const name = typeof app.name === 'string' ? app.name : '';
  return matches(asciiLower(id)) || matches(asciiLower(name));
}
