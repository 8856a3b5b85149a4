// Throughput over one mixed corpus, the engine beside other date readers that people reach for.
// Goals: at least 5 times chrono-node's rate, above any-date-parser's and sugar-date's, and no
// single text of the corpus dearer than 2 ms.
import * as chrono from 'chrono-node';
import anyDateParser from 'any-date-parser';
import { performance } from 'node:perf_hooks';
import { createRequire } from 'node:module';
import type { ParseOptions } from '../src/engine/index.ts';
import { CORPUS, CORPUS_KINDS } from './corpus.ts';
import { shippedEngine } from './shipped.ts';

// sugar-date's own type file declares no module; only its create is used.
const Sugar = createRequire(import.meta.url)('sugar-date') as {
  Date: { create(text: string): Date };
};

// The peers are timed as their packages ship them, and so is the engine.
const { parse } = await shippedEngine();

const OPTS: ParseOptions = { zone: 'America/New_York', now: 1_730_793_600_000 };
const REF = new Date(OPTS.now!);
const CHRONO_GOAL = 5;
const WORST_GOAL_MS = 2;

let sink: unknown;

const READERS: [string, (text: string) => unknown][] = [
  ['marlowen', (t) => parse(t, OPTS)],
  ['chrono-node', (t) => chrono.parse(t, REF)],
  ['any-date-parser', (t) => anyDateParser.fromString(t)],
  ['sugar-date', (t) => Sugar.Date.create(t)],
];

/**
 * Parses per second over the whole corpus for each reader: timed passes taken in turns, so
 * that a shared machine's changing load falls on every reader alike; the median pass counts.
 */
function rates(): Map<string, number> {
  for (const [, read] of READERS)
    for (let i = 0; i < 20; i++) for (const t of CORPUS) sink = read(t);
  const passes = READERS.map(() => [] as number[]);
  const deadline = performance.now() + 4000;
  while (passes[0]!.length < 15 || (performance.now() < deadline && passes[0]!.length < 400)) {
    READERS.forEach(([, read], i) => {
      const t0 = performance.now();
      for (const t of CORPUS) sink = read(t);
      passes[i]!.push(performance.now() - t0);
    });
  }
  return new Map(
    READERS.map(([name], i) => {
      const p = passes[i]!.sort((a, b) => a - b);
      return [name, (CORPUS.length * 1000) / p[p.length >> 1]!];
    }),
  );
}

/** The dearest text of the corpus for the engine: each timed alone, best of five. */
function worst(): [string, number] {
  let top: [string, number] = ['', 0];
  for (const t of CORPUS) {
    let best = Infinity;
    for (let i = 0; i < 5; i++) {
      const t0 = performance.now();
      sink = parse(t, OPTS);
      best = Math.min(best, performance.now() - t0);
    }
    if (best > top[1]) top = [t, best];
  }
  return top;
}

const k = CORPUS_KINDS;
console.log(
  `peers: parses per second over ${CORPUS.length} texts ` +
    `(${k.bare} bare timestamps, ${k.logs} log lines, ${k.long} long texts, ${k.none} without one)`,
);
const rated = rates();
for (const [name, r] of rated) {
  console.log(`  ${name.padEnd(44)} ${Math.round(r).toLocaleString('en-US').padStart(9)} /s`);
}
const own = rated.get('marlowen')!;
const ratio = own / rated.get('chrono-node')!;
console.log(
  `  ${'ratio to chrono-node'.padEnd(44)} ${ratio.toFixed(2).padStart(9)} ×   goal ≥ ${CHRONO_GOAL}  ${ratio >= CHRONO_GOAL ? 'met' : 'MISSED'}`,
);
for (const peer of ['any-date-parser', 'sugar-date']) {
  const r = own / rated.get(peer)!;
  console.log(
    `  ${`ratio to ${peer}`.padEnd(44)} ${r.toFixed(2).padStart(9)} ×   goal > 1  ${r > 1 ? 'met' : 'MISSED'}`,
  );
}
const [text, ms] = worst();
console.log(
  `  ${'worst single text'.padEnd(44)} ${ms.toFixed(3).padStart(9)} ms   goal ≤ ${WORST_GOAL_MS} ms  ${ms <= WORST_GOAL_MS ? 'met' : 'MISSED'}  (${text.length} units: ${JSON.stringify(text.slice(0, 40))}…)`,
);
void sink;
