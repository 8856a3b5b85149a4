// Throughput over two corpora, the engine beside other date readers that people reach for: the
// mixed one (bare timestamps, log lines, long texts, texts without one) and one of the short
// texts people select most. Goals: at least 5 times chrono-node's rate on both; above
// any-date-parser's and sugar-date's on the mixed corpus and at least 1.5 times sugar-date's on
// the short one; no single text of the mixed corpus dearer than 2 ms.
//
// Each reader is timed in a process of its own. Sharing one process, a reader pays for the
// garbage the others leave (the collection runs in whichever reader fills the heap) and finds
// its code and data pushed out of the processor's caches by theirs, so that its figure depends
// on its neighbours: chrono-node's rate moved fourfold with the version of the engine beside
// it, and sugar-date ran about twice as fast alone as beside chrono-node. The runs are taken in
// rounds, each round in another order, so that a shared machine's changing load falls on every
// reader alike.
import { performance } from 'node:perf_hooks';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import type { ParseOptions } from '../src/engine/index.ts';
import { CORPUS, CORPUS_KINDS, SHORT } from './corpus.ts';
import { shippedEngine } from './shipped.ts';

const OPTS: ParseOptions = { zone: 'America/New_York', now: 1_730_793_600_000 };
const CHRONO_GOAL = 5;
const WORST_GOAL_MS = 2;
const ROUNDS = 4;
/** Each run first warms its reader for this long, then times passes for as long again. */
const RUN_MS = 1000;
/** How long one timed sample of passes lasts. */
const SAMPLE_MS = 5;

const NAMES = ['marlowen', 'chrono-node', 'any-date-parser', 'sugar-date'] as const;
type Name = (typeof NAMES)[number];

const CORPORA = { mixed: CORPUS, short: SHORT } as const;
type CorpusName = keyof typeof CORPORA;
/** The least ratio to each peer that each corpus asks for; none means only "faster". */
const PEER_GOALS: Record<CorpusName, Record<'any-date-parser' | 'sugar-date', number>> = {
  mixed: { 'any-date-parser': 1, 'sugar-date': 1 },
  short: { 'any-date-parser': 1, 'sugar-date': 1.5 },
};

let sink: unknown;

/**
 * The reader as its package ships it (the engine bundled as the pages bundle it), made ready
 * to read: its set-up is not timed.
 */
async function reader(name: Name): Promise<(text: string) => unknown> {
  switch (name) {
    case 'marlowen': {
      const { parse } = await shippedEngine();
      return (t) => parse(t, OPTS);
    }
    case 'chrono-node': {
      const chrono = await import('chrono-node');
      const ref = new Date(OPTS.now!);
      return (t) => chrono.parse(t, ref);
    }
    case 'any-date-parser': {
      const anyDateParser = (await import('any-date-parser')).default;
      return (t) => anyDateParser.fromString(t);
    }
    case 'sugar-date': {
      // sugar-date's own type file declares no module; only its create is used.
      const Sugar = createRequire(import.meta.url)('sugar-date') as {
        Date: { create(text: string): Date };
      };
      return (t) => Sugar.Date.create(t);
    }
  }
}

let corpus: readonly string[] = CORPUS;

/** Milliseconds of one pass over the whole corpus. */
function pass(read: (text: string) => unknown): number {
  const t0 = performance.now();
  for (const t of corpus) sink = read(t);
  return performance.now() - t0;
}

/**
 * Passes untimed for RUN_MS: the reader's code compiled and its caches filled. Gives the mean
 * milliseconds of a pass.
 */
function warm(read: (text: string) => unknown): number {
  let n = 0;
  const t0 = performance.now();
  while (performance.now() - t0 < RUN_MS) {
    pass(read);
    n++;
  }
  return (performance.now() - t0) / n;
}

/**
 * One run: milliseconds per pass over the whole corpus, each figure the mean of a sample of
 * passes that lasts about SAMPLE_MS. Samples of one length for every reader meet the shared
 * machine's interruptions equally often: timed pass by pass, a reader with long passes has
 * most of its passes interrupted and one with short passes few, and the median tells more
 * about the machine's load than about the reader.
 */
function passes(read: (text: string) => unknown): number[] {
  const each = Math.max(1, Math.round(SAMPLE_MS / warm(read)));
  const out: number[] = [];
  for (let until = performance.now() + RUN_MS; out.length < 15 || performance.now() < until;) {
    const t0 = performance.now();
    for (let i = 0; i < each; i++) pass(read);
    out.push((performance.now() - t0) / each);
  }
  return out;
}

/** Runs one reader over one corpus in a fresh process and gives its pass times. */
function run(name: Name, which: CorpusName): number[] {
  const r = spawnSync(
    process.execPath,
    ['--import', 'tsx', fileURLToPath(import.meta.url), '--run', name, which],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] },
  );
  if (r.status !== 0) throw new Error(`${name}: run failed`);
  return JSON.parse(r.stdout) as number[];
}

/** The dearest text of the corpus for the engine: each timed alone, best of five. */
function worst(parse: (text: string) => unknown): [string, number] {
  let top: [string, number] = ['', 0];
  for (const t of CORPUS) {
    let best = Infinity;
    for (let i = 0; i < 5; i++) {
      const t0 = performance.now();
      sink = parse(t);
      best = Math.min(best, performance.now() - t0);
    }
    if (best > top[1]) top = [t, best];
  }
  return top;
}

/** Each reader's parses per second over one corpus, the rounds in turning order. */
function rates(which: CorpusName): Map<Name, number> {
  const times = new Map<Name, number[]>(NAMES.map((n) => [n, []]));
  for (let round = 0; round < ROUNDS; round++) {
    for (let i = 0; i < NAMES.length; i++) {
      const name = NAMES[(i + round) % NAMES.length]!;
      times.get(name)!.push(...run(name, which));
    }
  }
  const rated = new Map<Name, number>();
  for (const [name, p] of times) {
    p.sort((a, b) => a - b);
    rated.set(name, (CORPORA[which].length * 1000) / p[p.length >> 1]!);
  }
  return rated;
}

function ratioLine(what: string, r: number, goal: number, strict: boolean): void {
  const met = strict ? r > goal : r >= goal;
  console.log(
    `  ${what.padEnd(44)} ${r.toFixed(2).padStart(9)} ×   goal ${strict ? '>' : '≥'} ${goal}  ${met ? 'met' : 'MISSED'}`,
  );
}

function reportRates(which: CorpusName, rated: Map<Name, number>): void {
  for (const [name, r] of rated) {
    console.log(`  ${name.padEnd(44)} ${Math.round(r).toLocaleString('en-US').padStart(9)} /s`);
  }
  const own = rated.get('marlowen')!;
  ratioLine('ratio to chrono-node', own / rated.get('chrono-node')!, CHRONO_GOAL, false);
  for (const peer of ['any-date-parser', 'sugar-date'] as const) {
    const goal = PEER_GOALS[which][peer];
    ratioLine(`ratio to ${peer}`, own / rated.get(peer)!, goal, goal === 1);
  }
}

async function main(): Promise<void> {
  const k = CORPUS_KINDS;
  const how = `each reader in its own process, median of ${SAMPLE_MS} ms samples over ${ROUNDS} rounds`;
  console.log(
    `peers: parses per second over ${CORPUS.length} texts ` +
      `(${k.bare} bare timestamps, ${k.logs} log lines, ${k.long} long texts, ${k.none} without one), ${how}`,
  );
  reportRates('mixed', rates('mixed'));
  const lengths = SHORT.map((t) => t.length);
  console.log(
    `peers, short texts: parses per second over ${SHORT.length} single timestamps of ` +
      `${Math.min(...lengths)} to ${Math.max(...lengths)} units, ${how}`,
  );
  reportRates('short', rates('short'));
  const engine = await reader('marlowen');
  warm(engine);
  const [text, ms] = worst(engine);
  console.log(
    `  ${'worst single text (mixed corpus)'.padEnd(44)} ${ms.toFixed(3).padStart(9)} ms   goal ≤ ${WORST_GOAL_MS} ms  ${ms <= WORST_GOAL_MS ? 'met' : 'MISSED'}  (${text.length} units: ${JSON.stringify(text.slice(0, 40))}…)`,
  );
}

const at = process.argv.indexOf('--run');
if (at >= 0) {
  const name = process.argv[at + 1] as Name;
  corpus = CORPORA[(process.argv[at + 2] ?? 'mixed') as CorpusName];
  process.stdout.write(JSON.stringify(passes(await reader(name))));
} else {
  await main();
}
void sink;
