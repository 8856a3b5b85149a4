// Zone names spelled out, as Intl's long and full styles write them after a time ("Pacific
// Standard Time", "Central European Summer Time", "heure normale d’Europe centrale",
// "日本標準時"). The names come from the facility itself: the English ones asked once for every
// zone of its catalogue at the first text that needs them, those of other languages zone by
// zone, only as far as a text needs them.
import { offsetSeconds, zoneCatalogue } from './zone.ts';
import { POPULAR } from './zone-search.ts';

/** A name's offset, or null when zones of that name disagree about it. */
let names: Map<string, number | null> | undefined;

function longName(fmt: Intl.DateTimeFormat, ms: number): string | undefined {
  return fmt.formatToParts(ms).find((p) => p.type === 'timeZoneName')?.value;
}

function learn(): Map<string, number | null> {
  const map = new Map<string, number | null>();
  const year = new Date().getUTCFullYear();
  // A winter and a summer instant of either hemisphere give each zone's standard and
  // daylight names.
  const probes = [Date.UTC(year, 0, 15), Date.UTC(year, 6, 15)];
  for (const zone of zoneCatalogue()) {
    let fmt: Intl.DateTimeFormat;
    try {
      fmt = new Intl.DateTimeFormat('en-US', { timeZone: zone, timeZoneName: 'long' });
    } catch {
      continue;
    }
    for (const ms of probes) {
      const name = longName(fmt, ms);
      // "GMT+05:30" and the like are offsets, read by the offset rules.
      if (name === undefined || !/ Time$/.test(name)) continue;
      const sec = offsetSeconds(ms, zone);
      const known = map.get(name);
      map.set(name, known === undefined || known === sec ? sec : null);
    }
  }
  return map;
}

/** Seconds east of UTC that the spelled-out name stands for; undefined for an unknown name. */
export function spelledZoneOffset(name: string): number | undefined {
  names ??= learn();
  return names.get(name) ?? undefined;
}

/** What a zone name in another language stands for: an offset, or a zone's clock. */
export type NamedZone = { offsetSec: number } | { zone: string };

/**
 * One language's names, learnt zone by zone only as far as a lookup needs: the popular zones
 * first, so that most names are found after a few, and the whole catalogue only for a name
 * that is none of them.
 */
interface LanguageNames {
  readonly names: Map<string, NamedZone>;
  readonly zones: readonly string[];
  /** How many of zones have been asked for their names, in order. */
  next: number;
  /** The zones asked so far, the one a text was read in among them. */
  readonly asked: Set<string>;
}

const LANGUAGE_NAMES = new Map<string, LanguageNames>();

function languageNames(lang: string): LanguageNames {
  let l = LANGUAGE_NAMES.get(lang);
  if (!l) {
    const zones = [...new Set([...POPULAR, ...zoneCatalogue()])].filter((z) => z !== 'UTC');
    l = { names: new Map(), zones, next: 0, asked: new Set() };
    LANGUAGE_NAMES.set(lang, l);
  }
  return l;
}

/** The zone's names in the language: specific ones with the offset they mean, the generic one. */
function learnZone(
  l: LanguageNames,
  lang: string,
  zone: string,
  probes: readonly number[],
): string[] {
  const added: string[] = [];
  const add = (name: string | undefined, named: NamedZone) => {
    // names that are offsets ("GMT+03:00", "UTC−3") are read by the offset rules
    if (name === undefined || /\d/.test(name) || l.names.has(name)) return;
    l.names.set(name, named);
    added.push(name);
  };
  try {
    const specific = new Intl.DateTimeFormat(lang, { timeZone: zone, timeZoneName: 'long' });
    for (const ms of probes) add(longName(specific, ms), { offsetSec: offsetSeconds(ms, zone) });
    const generic = new Intl.DateTimeFormat(lang, { timeZone: zone, timeZoneName: 'longGeneric' });
    add(longName(generic, probes[0]!), { zone });
    // the few short names a language has of its own ("MEZ", "MESZ"); the others are offsets
    const short = new Intl.DateTimeFormat(lang, { timeZone: zone, timeZoneName: 'short' });
    for (const ms of probes) add(longName(short, ms), { offsetSec: offsetSeconds(ms, zone) });
  } catch {
    // a language or zone the facility lacks names nothing
  }
  return added;
}

/**
 * What the first of `candidates` (longest first) that is a zone's long name in `lang` stands
 * for, as the facility itself writes the names: specific names ("heure normale de l’Est
 * nord-américain", "Mitteleuropäische Sommerzeit") mean their offset, generic ones ("heure
 * de l’Est nord-américain", "米国東部時間") the clock of a zone that has them.
 */
export function localZoneName(
  lang: string,
  candidates: readonly string[],
  first?: string,
): { name: string; named: NamedZone } | undefined {
  const l = languageNames(lang);
  const found = (): { name: string; named: NamedZone } | undefined => {
    for (const name of candidates) {
      const named = l.names.get(name);
      if (named) return { name, named };
    }
    return undefined;
  };
  const hit = found();
  if (hit || l.next >= l.zones.length) return hit;
  const year = new Date().getUTCFullYear();
  const probes = [Date.UTC(year, 0, 15), Date.UTC(year, 6, 15)];
  const wanted = new Set(candidates);
  if (first !== undefined && learnZone(l, lang, first, probes).some((name) => wanted.has(name))) {
    return found();
  }
  while (l.next < l.zones.length) {
    const added = learnZone(l, lang, l.zones[l.next++]!, probes);
    // a new name among those wanted: the longest wanted one known now is the answer
    if (added.some((name) => wanted.has(name))) return found();
  }
  return undefined;
}
