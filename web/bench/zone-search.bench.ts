// searchZones over the whole catalogue, per typical query: a city, an abbreviation, an offset,
// a single letter. Goal: median under 1 ms per query after warm-up (the picker searches at one
// instant on every keystroke). The first search at a new instant is shown beside it.
import { allZones, searchZones } from '../src/engine/index.ts';
import { medianMicros, report } from './measure.ts';

const GOAL_US = 1000;
const QUERIES = ['tokyo', 'new york', 'pst', 'cst', 'utc+8', '-05:00', 'a', 'z', '北京'];
const AT = Date.UTC(2024, 10, 5, 8);

console.log(`zone search over ${allZones().length} zones`);
for (const q of QUERIES) {
  report(
    `searchZones ${JSON.stringify(q)}`,
    medianMicros(() => searchZones(q, AT)),
    GOAL_US,
  );
}
for (const q of ['pst', 'utc+8']) {
  // a new minute on every call: nothing asked before at that instant
  report(
    `searchZones ${JSON.stringify(q)}, new instant`,
    medianMicros((i) => searchZones(q, AT + (i + 1) * 60_000), 15),
  );
}
