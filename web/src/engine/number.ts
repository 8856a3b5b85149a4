// Epoch numbers: a bare integer or decimal read in every unit that keeps it in range, the unit
// inferred from the count of significant digits.
import type { Candidate, Fragment, ResolvedOptions, Unit } from './types.ts';
import { UNITS, UNIT_LABEL, UNIT_NS, UNIT_SHORT } from './constants.ts';
import { compactDate } from './dates/compact.ts';
import { inRange, plausible } from './range.ts';
import { otherEpochs, significantLength } from './epochs.ts';

export { inRange, plausible };

const GROUPED = /^(\d{1,3})((?:[,_ ]\d{3})+)$/;
const NUMBER = /^([+-])?(\d+)(?:\.(\d+))?$/;
const FRACTION_SCALE = 10n ** 18n;

function inferredUnit(digits: number): Unit {
  if (digits <= 11) return 's';
  if (digits <= 14) return 'ms';
  if (digits <= 17) return 'us';
  return 'ns';
}

/**
 * 1900-01-01T00:00:00Z, where the counts of many systems begin: the earliest instant a
 * negative epoch number is taken to mean. Before 1970 the count of digits says little (a
 * negative 11-digit number is milliseconds of 1969 sooner than seconds of 1578), so the unit
 * is the coarsest one that keeps the reading after this.
 */
const NEGATIVE_FLOOR_NS = -2_208_988_800n * 1_000_000_000n;

function inferredNegativeUnit(candidates: readonly Candidate[], digits: number): Unit {
  for (const c of candidates) if (c.ns >= NEGATIVE_FLOOR_NS) return c.id as Unit;
  return inferredUnit(digits);
}

function fractionPrecision(len: number): Candidate['precision'] {
  if (len <= 3) return 'ms';
  if (len <= 6) return 'us';
  return 'ns';
}

/** The four units with their texts, in the order their readings are listed. */
const UNIT_ROWS = UNITS.map((unit) => ({
  unit,
  ns: UNIT_NS[unit],
  short: UNIT_SHORT[unit],
  label: UNIT_LABEL[unit],
}));

/** True when the text is digits only, as most numbers people select are. */
function allDigits(text: string): boolean {
  if (text.length === 0) return false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x30 || c > 0x39) return false;
  }
  return true;
}

export function readNumber(text: string, opts: ResolvedOptions): Fragment | undefined {
  let sign: string | undefined;
  let intText = text;
  let frac: string | undefined;
  if (!allDigits(text)) {
    if (GROUPED.test(text)) text = text.replace(/[,_ ]/g, '');
    const m = NUMBER.exec(text);
    if (!m) return undefined;
    sign = m[1];
    intText = m[2]!;
    frac = m[3];
  }
  const digits = significantLength(intText);
  const significant = intText.slice(intText.length - digits);
  if (digits > 22) return undefined;

  const whole = BigInt(significant);
  const fracScaled = frac === undefined ? 0n : BigInt(frac.slice(0, 18).padEnd(18, '0'));

  const candidates: Candidate[] = [];
  for (const { unit, ns: unitNs, short, label } of UNIT_ROWS) {
    let ns = whole * unitNs;
    if (frac !== undefined) ns += (fracScaled * unitNs) / FRACTION_SCALE;
    if (sign === '-') ns = -ns;
    if (!inRange(ns)) continue;
    candidates.push({
      id: unit,
      short,
      label,
      ns,
      precision: unit === 's' && frac !== undefined ? fractionPrecision(frac.length) : unit,
      notes: [],
      confident: sign === undefined && digits >= 9 && plausible(ns),
    });
  }

  if (sign === undefined && frac === undefined && (intText.length === 8 || intText.length === 14)) {
    const date = compactDate(intText, opts);
    if (date) return { candidates: [date, ...candidates], primary: 0 };
  }
  if (candidates.length === 0) return undefined;

  const inferred = sign === '-' ? inferredNegativeUnit(candidates, digits) : inferredUnit(digits);
  const wanted = opts.numberUnit === 'auto' ? inferred : opts.numberUnit;
  const at = candidates.findIndex((c) => c.id === wanted);
  let primary = at < 0 ? 0 : at;
  if (wanted === inferred) candidates[primary]!.detail = `${digits} digits`;
  if (sign === undefined) {
    const unix = candidates[primary]!.ns;
    const other = otherEpochs({ int: intText, whole, frac }, unix, opts);
    // a unit the user chose is what they want; only an inferred one gives way
    if (other.preferred >= 0 && opts.numberUnit === 'auto') {
      primary = candidates.length + other.preferred;
    }
    candidates.push(...other.readings);
  }
  return { candidates, primary };
}
