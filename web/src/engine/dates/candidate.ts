// Places checked date fields on the time line: with the offset the text stated, or on the
// clock of a zone, saying what was assumed when the zone skipped or repeated that time.
import { formatOffset, offsetSeconds, utcMs, wallToEpochMs } from '../zone.ts';
import { inRange } from '../range.ts';
import { NS_PER_MS } from '../constants.ts';
import type {
  Candidate,
  CandidateId,
  CandidateZone,
  ResolvedOptions,
  WallFields,
} from '../types.ts';
import type { ZoneTail } from '../zone-tail.ts';

export interface DateMeta {
  label: string;
  id?: CandidateId;
  short?: string;
}

export const EMPTY_TAIL: Readonly<ZoneTail> = Object.freeze({ notes: [] as string[] });

export function dateCandidate(
  fields: WallFields | undefined,
  tail: Readonly<ZoneTail>,
  opts: ResolvedOptions,
  meta: DateMeta,
): Candidate | undefined {
  if (!fields) return undefined;
  const notes = [...(fields.notes ?? []), ...tail.notes];
  if (tail.conflict !== undefined) notes.push(tail.conflict);
  let ms: number;
  let zone: CandidateZone;
  if (tail.offsetSec !== undefined) {
    const offset = tail.offsetSec;
    ms =
      utcMs(
        fields.year,
        fields.month,
        fields.day,
        fields.hour,
        fields.minute,
        fields.second,
        fields.ms,
      ) -
      offset * 1000;
    zone = { kind: 'fixed', offsetSec: offset, label: tail.label ?? formatOffset(offset) };
    if (tail.iana !== undefined && Number.isFinite(ms) && offsetSeconds(ms, tail.iana) !== offset) {
      notes.push(`Offset ${formatOffset(offset)} doesn't match ${tail.iana} — used the offset`);
    }
  } else if (opts.probe) {
    const f = fields;
    ms = utcMs(f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms);
    zone = { kind: 'assumed', id: tail.iana ?? opts.zone };
  } else {
    const id = tail.iana ?? opts.zone;
    const placed = wallToEpochMs(fields, id);
    ms = placed.ms;
    zone = tail.iana !== undefined ? { kind: 'iana', id } : { kind: 'assumed', id };
    if (placed.mark === 'gap') {
      notes.push(`That time doesn't exist in ${id} (clocks jumped forward) — moved later`);
    } else if (placed.mark === 'overlap') {
      notes.push(`That time happens twice in ${id} (clocks went back) — showing the first`);
    }
  }
  if (!Number.isFinite(ms)) return undefined;
  const ns = BigInt(Math.round(ms)) * NS_PER_MS + BigInt(fields.subMs ?? 0);
  if (!inRange(ns)) return undefined;
  return {
    id: meta.id ?? 'date',
    short: meta.short ?? 'date',
    label: meta.label,
    ns,
    zone,
    precision: fields.precision ?? 's',
    notes,
    confident: tail.conflict === undefined && fields.year >= 1000 && fields.year <= 9999,
  };
}
