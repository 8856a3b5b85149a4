// The command line's speed: `marlowen parse` from start to end, and `marlowen annotate` on a log
// of the layouts programs write, each beside a tool that does less (`date`, and dateutils' dconv
// told the log's formats by hand). Prints the figures beside the goals; never fails on them.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, openSync, closeSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const PROGRAM = process.env.MARLOWEN_BIN ?? join(here, '..', '..', 'build-release', 'marlowen');
const DCONV = 'dateutils.dconv';
const work = mkdtempSync(join(tmpdir(), 'marlowen-terminal-bench-'));
const env = { PATH: process.env.PATH, HOME: work, TZ: 'Europe/Berlin', LANG: 'C.UTF-8' };

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Wall time of one run, in milliseconds; stdin and stdout as given (file descriptors). */
function timed(command, args, stdio = ['ignore', 'ignore', 'inherit']) {
  const start = process.hrtime.bigint();
  const r = spawnSync(command, args, { env, stdio });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (r.error || r.status !== 0) {
    throw new Error(`${command} ${args.join(' ')}: ${r.error ?? 'status ' + r.status}`);
  }
  return ms;
}

function wall(command, args, runs = 30) {
  timed(command, args); // the files in the page cache, as for a user's second command
  return median(Array.from({ length: runs }, () => timed(command, args)));
}

// A log as services write it: many lines within each second, the usual layouts, some lines
// without a time.
function writeLog(lines) {
  const t0 = Date.UTC(2024, 10, 5, 8, 0, 0);
  const two = (n) => String(n).padStart(2, '0');
  const MON = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  const out = [];
  for (let i = 0; i < lines; i++) {
    const d = new Date(t0 + i * 7);
    const hms = `${two(d.getUTCHours())}:${two(d.getUTCMinutes())}:${two(d.getUTCSeconds())}`;
    const day = two(d.getUTCDate());
    switch (i % 5) {
      case 0:
        out.push(
          `${d.toISOString().slice(0, 19)} INFO [worker-${i % 7}] served /api/items/${i} in ${i % 300} ms`,
        );
        break;
      case 1:
        out.push(
          `${MON[d.getUTCMonth()]} ${day} ${hms} web-01 sshd[${4000 + (i % 900)}]: Accepted publickey for deploy`,
        );
        break;
      case 2:
        out.push(
          `10.0.${i % 250}.7 - - [${day}/${MON[d.getUTCMonth()]}/${d.getUTCFullYear()}:${hms} +0000] "GET /items/${i} HTTP/1.1" 200 ${512 + (i % 2048)}`,
        );
        break;
      case 3:
        out.push(`${d.toISOString().slice(0, 19)} WARN cache miss for key user:${i} (retrying)`);
        break;
      default:
        out.push(`    at com.example.Worker.run(Worker.java:${i % 400}) request ${i}`);
    }
  }
  const file = join(work, 'typical.log');
  writeFileSync(file, out.join('\n') + '\n');
  return file;
}

/**
 * Lines per second of a filter reading the log and writing to /dev/null (best of three), by the
 * wall clock and by the processor time it used: on a machine shared with others the second
 * says what the program itself costs.
 */
function throughput(command, args, file, lines) {
  let best = Infinity;
  let bestCpu = Infinity;
  for (let i = 0; i < 3; i++) {
    const input = openSync(file, 'r');
    const output = openSync('/dev/null', 'w');
    const times = join(work, 'times');
    try {
      best = Math.min(
        best,
        timed(
          '/usr/bin/time',
          ['-f', '%U %S', '-o', times, command, ...args],
          [input, output, 'inherit'],
        ),
      );
      const [user, system] = readFileSync(times, 'utf8').trim().split(' ').map(Number);
      bestCpu = Math.min(bestCpu, user + system);
    } finally {
      closeSync(input);
      closeSync(output);
    }
  }
  return {
    wall: Math.round(lines / (best / 1000)),
    cpu: Math.round(lines / Math.max(bestCpu, 0.01)),
  };
}

const fmt = (n) => n.toLocaleString('en-US');
try {
  const parse = wall(PROGRAM, ['parse', '1730793600']);
  const date = wall('date', ['-d', '@1730793600']);
  console.log(
    `marlowen parse 1730793600: ${parse.toFixed(1)} ms wall, median of 30 (goal ≤ 100 ms); ` +
      `date -d @1730793600: ${date.toFixed(1)} ms`,
  );
  const LINES = 200_000;
  const log = writeLog(LINES);
  const annotate = throughput(PROGRAM, ['annotate'], log, LINES);
  // dconv finds only what it is told to look for; the line without a time costs it nothing.
  const dconv = throughput(
    DCONV,
    [
      '-S',
      '-i',
      '%Y-%m-%dT%H:%M:%S',
      '-i',
      '%b %d %H:%M:%S',
      '-i',
      '%d/%b/%Y:%H:%M:%S',
      '-f',
      '%F %T',
    ],
    log,
    LINES,
  );
  console.log(
    `marlowen annotate: ${fmt(annotate.wall)} lines/s by the wall clock, ${fmt(annotate.cpu)} by ` +
      `its processor time, on a typical log of ${fmt(LINES)} lines (goal ≥ 100,000); dconv -S ` +
      `with the log's three formats given: ${fmt(dconv.wall)} lines/s (${fmt(dconv.cpu)})`,
  );
} finally {
  rmSync(work, { recursive: true, force: true });
}
