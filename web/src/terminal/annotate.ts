// The in-line reading of a log: every timestamp a line holds, where it stands and what it reads
// as in the chosen zone.
import {
  floorDiv,
  fraction,
  inZone,
  relative,
  type ResolvedOptions,
  type ZoneDisplay,
} from '../engine/index.ts';
import { parseWhole, resolveOptions } from '../engine/parse.ts';
import { searchHits, unreadZone, type Reader } from '../engine/search.ts';
import type { Fragment } from '../engine/types.ts';
import type { Resolved, TerminalRequest } from './options.ts';

export type AnnotateFormat = 'local' | 'iso' | 'relative';

export interface AnnotateSetup {
  opts: ResolvedOptions;
  probe: ResolvedOptions;
  show: string;
  format: AnnotateFormat;
  replace: boolean;
  all: boolean;
}

/** One reading put into a line: the UTF-16 range [start, end) it stands for and its text. */
export interface Edit {
  start: number;
  end: number;
  text: string;
}

/**
 * A log repeats its texts (the same second on many lines, the same zone text): each distinct
 * text is read once while it keeps coming. The memory is dropped whole now and then, so that a
 * long stream never grows it without end; small, because a log's repeats follow each other, and
 * a large memory of texts that never come back (each with its milliseconds) costs the garbage
 * collector more than reading them again.
 */
const MEMO_MAX = 256;

class Remembered implements Reader {
  private seen = new Map<string, Fragment | undefined>();
  private placed = new Map<string, Fragment | undefined>();

  read(found: string, probe: ResolvedOptions): Fragment | undefined {
    if (!this.seen.has(found)) {
      if (this.seen.size > MEMO_MAX) this.seen.clear();
      this.seen.set(found, parseWhole(found, probe));
    }
    return this.seen.get(found);
  }

  place(found: string, opts: ResolvedOptions): Fragment | undefined {
    if (!this.placed.has(found)) {
      if (this.placed.size > MEMO_MAX) this.placed.clear();
      this.placed.set(found, parseWhole(found, opts));
    }
    return this.placed.get(found);
  }
}

const remembered = new Remembered();
const NS_PER_S = 1_000_000_000n;

export function annotateSetup(req: TerminalRequest, r: Resolved): AnnotateSetup | string {
  const format = req.format ?? 'local';
  if (format !== 'local' && format !== 'iso' && format !== 'relative') {
    return `unknown format "${format}"`;
  }
  const opts = resolveOptions(r.parse);
  return {
    opts,
    probe: { ...opts, probe: true },
    show: r.show,
    format,
    replace: req.replace === true,
    all: req.all === true,
  };
}

/**
 * The zone's reading of each whole second, kept while it recurs: a log writes many lines in
 * each second, and asking the zone database is the dearest step of a reading.
 */
const seconds = new Map<bigint, ZoneDisplay>();
let secondsZone = '';

function secondInZone(second: bigint, zone: string): ZoneDisplay {
  if (zone !== secondsZone || seconds.size > MEMO_MAX) {
    seconds.clear();
    secondsZone = zone;
  }
  let d = seconds.get(second);
  if (d === undefined) {
    d = inZone(second * NS_PER_S, zone);
    seconds.set(second, d);
  }
  return d;
}

function reading(ns: bigint, s: AnnotateSetup, now: number): string {
  if (s.format === 'relative') return relative(ns, now);
  // The whole second's texts, with the instant's own fraction put in.
  const d = secondInZone(floorDiv(ns, NS_PER_S), s.show);
  const frac = fraction(ns);
  if (s.format === 'iso') {
    return `${d.sql.replace(' ', 'T')}${frac}${s.show === 'UTC' ? 'Z' : d.offset}`;
  }
  return `${d.sql}${frac} ${d.abbr ?? d.offset}`;
}

/** The readings to put into one line, left to right. */
export function lineEdits(line: string, s: AnnotateSetup, now: number): Edit[] {
  const edits: Edit[] = [];
  for (const hit of searchHits(line, s.opts, s.probe, remembered)) {
    if (!hit.confident && !s.all) continue;
    // The probe's reading stands when it placed every reading on a clock already (as one
    // with an offset or Z does); only the others are read again on their zone's clock.
    const probed = remembered.read(hit.found, s.probe);
    const placed = probed?.candidates.every((c) => c.zone === undefined || c.zone.kind === 'fixed');
    const f = placed ? probed : remembered.place(hit.found, s.opts);
    const c = f?.candidates[f.primary];
    if (!c) continue;
    // A date followed by zone text that its reading did not take was read on a guessed clock.
    if (!s.all && c.zone !== undefined && unreadZone(line, hit.end) !== undefined) continue;
    const text = reading(c.ns, s, now);
    edits.push(
      s.replace
        ? { start: hit.start, end: hit.end, text }
        : { start: hit.end, end: hit.end, text: ` \u27e8${text}\u27e9` },
    );
  }
  return edits;
}
