// A tiny timing harness: median cost of one call over many timed batches. Benchmarks report, they
// never fail on slowness (the machines are shared and noisy).
import { performance } from 'node:perf_hooks';

let sink: unknown;

/** Median microseconds per call of fn(i), i counting calls. */
export function medianMicros(fn: (i: number) => unknown, samples = 31, batchMs = 4): number {
  // Warm up, and find a batch size that takes about batchMs.
  let n = 1;
  for (;;) {
    const t0 = performance.now();
    for (let i = 0; i < n; i++) sink = fn(i);
    if (performance.now() - t0 >= batchMs || n >= 1 << 24) break;
    n *= 2;
  }
  const per: number[] = [];
  let k = 0;
  for (let s = 0; s < samples; s++) {
    const t0 = performance.now();
    for (let i = 0; i < n; i++) sink = fn(k++);
    per.push(((performance.now() - t0) * 1000) / n);
  }
  per.sort((a, b) => a - b);
  return per[samples >> 1]!;
}

/**
 * Calls each function in turn for about `ms` milliseconds, untimed. The engine's code takes a
 * few hundred milliseconds of calls to be compiled fully: without this, whichever case is timed
 * first is timed partly before that, and its figure moves from run to run.
 */
export function warmUp(fns: readonly (() => unknown)[], ms = 1000): void {
  const until = performance.now() + ms;
  while (performance.now() < until) for (const fn of fns) sink = fn();
}

/** One line: the figure, and the goal beside it when there is one. */
export function report(name: string, micros: number, goalMicros?: number): void {
  const fig = micros < 10 ? micros.toFixed(2) : micros.toFixed(1);
  const goal =
    goalMicros === undefined
      ? ''
      : `   goal < ${goalMicros} \u00b5s  ${micros < goalMicros ? 'met' : 'MISSED'}`;
  console.log(`  ${name.padEnd(44)} ${fig.padStart(9)} \u00b5s${goal}`);
  void sink;
}
