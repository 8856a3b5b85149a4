// The program's processes as the system sees them, for the benchmarks.

import { readFileSync, readdirSync } from 'node:fs';

/** Every process started by `pid`, and theirs. */
export function children(pid) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) found.push(Number(entry), ...children(Number(entry)));
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

/** The web engine's processes (web and network) that `pid` started and that still run. */
export function webProcesses(pid) {
  return children(pid).filter((p) => {
    try {
      return readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKit');
    } catch {
      return false; // ended meanwhile
    }
  });
}

/** Proportional set size in kB: shared pages count once across the processes. */
export function pss(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  return Number(/^Pss:\s+(\d+) kB/m.exec(text)?.[1] ?? 0);
}

/** The program and its web processes together, in MB of PSS. */
export function programPss(pid) {
  return [pid, ...children(pid)].reduce((sum, p) => sum + pss(p), 0) / 1024;
}

/** How many processes map the WebKit library: PSS splits its pages between all of them. */
export function webkitMappers() {
  let count = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/maps`, 'utf8').includes('libwebkit2gtk')) count++;
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return count;
}
