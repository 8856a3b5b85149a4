// Zone names spelled out, as Intl's long and full styles write them after a time ("Pacific
// Standard Time", "Central European Summer Time"). The names come from the facility itself,
// asked once for every zone of its catalogue at the first text that needs them.
import { offsetSeconds, zoneCatalogue } from './zone.ts';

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
