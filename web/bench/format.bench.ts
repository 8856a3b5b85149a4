// Cost of the display texts, and of the zone questions the zone search asks of every zone.
import {
  copyRows,
  inZone,
  isoUtc,
  offsetSeconds,
  zoneAbbr,
  zoneCatalogue,
} from '../src/engine/index.ts';
import { medianMicros, report } from './measure.ts';

const T = 1_730_793_600_123_456_789n;
const NS_PER_S = 1_000_000_000n;

console.log('formatting: median cost of one call');
inZone(T, 'America/New_York'); // make the zone's cache entries
report(
  'inZone, cached zone, a new second each call',
  medianMicros((i) => inZone(T + BigInt(i) * 7919n * NS_PER_S, 'America/New_York')),
  5,
);
report(
  'inZone, cached zone, same instant',
  medianMicros(() => inZone(T, 'America/New_York')),
  5,
);
report(
  'inZone, UTC',
  medianMicros((i) => inZone(T + BigInt(i) * NS_PER_S, 'UTC')),
);
report(
  'isoUtc',
  medianMicros((i) => isoUtc(T + BigInt(i) * NS_PER_S)),
);
const display = inZone(T, 'Asia/Shanghai');
report(
  'copyRows',
  medianMicros(() => copyRows(T, display)),
);

const zones = zoneCatalogue();
const at = 1_730_793_600_000;
for (const z of zones) (zoneAbbr(at, z), offsetSeconds(at, z));
console.log(`zone questions over the whole catalogue (${zones.length} zones, cached)`);
const everyZone = (ms: number) => {
  let n = 0;
  for (const z of zones) if (zoneAbbr(ms, z) !== undefined || offsetSeconds(ms, z) === 0) n++;
  return n;
};
// A search asks about the instant the picker shows, the same on every keystroke.
report(
  'abbr + offset, every zone, same instant',
  medianMicros(() => everyZone(at), 11),
);
report(
  'abbr + offset, every zone, new instant',
  medianMicros((i) => everyZone(at + i * 60_000), 11),
);
