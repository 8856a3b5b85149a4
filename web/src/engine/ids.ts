// Identifiers that carry their creation time: MongoDB ObjectIds, UUIDs of versions 1 and 7,
// and ULIDs. Each gives exactly one reading, believed when it falls in a plausible era.
import type { Candidate, Recogniser } from './types.ts';
import { plausible } from './range.ts';
import { NS_PER_MS } from './constants.ts';

export const OBJECT_ID = /^(?:objectid\(\s*["']?)?([0-9a-f]{24})(?:["']?\s*\))?$/i;
export const UUID =
  /^([0-9a-f]{8})-([0-9a-f]{4})-([0-9a-f])([0-9a-f]{3})-([89ab][0-9a-f]{3})-([0-9a-f]{12})$/i;
export const ULID = /^[0-7][0-9a-hjkmnp-tv-z]{25}$/i;

/** 27 characters of base 62, digits first, then capitals, then small letters. */
export const KSUID = /^[0-9A-Za-z]{27}$/;
const BASE62 = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
/** KSUID times count seconds from 2014-05-13T16:53:20Z. */
const KSUID_EPOCH = 1_400_000_000n;
/** The largest KSUID: its 160 bits all set. */
const KSUID_MAX = (1n << 160n) - 1n;

/** The first 32 of the 160 bits a KSUID encodes, or undefined when it is out of range. */
function ksuidSeconds(text: string): bigint | undefined {
  let v = 0n;
  for (const ch of text) v = v * 62n + BigInt(BASE62.indexOf(ch));
  return v > KSUID_MAX ? undefined : v >> 128n;
}

const CROCKFORD = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
/** 100-ns intervals from the Gregorian reform (1582-10-15) to 1970-01-01. */
const GREGORIAN_TICKS = 0x01b21dd213814000n;

type Kind = Pick<Candidate, 'id' | 'short' | 'label' | 'precision'>;

function reading(kind: Kind, ns: bigint) {
  // Members written out: in V8 an object spread followed by further members costs several
  // microseconds, far more than the rest of this recogniser.
  const c: Candidate = {
    id: kind.id,
    short: kind.short,
    label: kind.label,
    ns,
    precision: kind.precision,
    notes: [],
    confident: plausible(ns),
    detail: 'creation time',
  };
  return { candidates: [c], primary: 0 };
}

function ulidMs(text: string): bigint {
  let ms = 0n;
  for (const ch of text.slice(0, 10).toUpperCase()) ms = ms * 32n + BigInt(CROCKFORD.indexOf(ch));
  return ms;
}

export const readIds: Recogniser = (text) => {
  const oid = OBJECT_ID.exec(text);
  if (oid) {
    const seconds = BigInt(`0x${(oid[1] ?? '').slice(0, 8)}`);
    return reading(
      { id: 'objectid', short: 'ObjectId', label: 'MongoDB ObjectId', precision: 's' },
      seconds * 1_000_000_000n,
    );
  }
  const uuid = UUID.exec(text);
  if (uuid) {
    const [, low, mid, version, high] = uuid;
    if (version === '7') {
      return reading(
        { id: 'uuid', short: 'UUIDv7', label: 'UUID v7', precision: 'ms' },
        BigInt(`0x${low}${mid}`) * NS_PER_MS,
      );
    }
    if (version === '1') {
      const ticks = BigInt(`0x${high}${mid}${low}`);
      return reading(
        { id: 'uuid', short: 'UUIDv1', label: 'UUID v1', precision: 'us' },
        (ticks - GREGORIAN_TICKS) * 100n,
      );
    }
    return undefined;
  }
  if (KSUID.test(text) && /\d/.test(text) && /[a-z]/.test(text) && /[A-Z]/.test(text)) {
    const seconds = ksuidSeconds(text);
    if (seconds !== undefined) {
      const f = reading(
        { id: 'ksuid', short: 'KSUID', label: 'KSUID', precision: 's' },
        (seconds + KSUID_EPOCH) * 1_000_000_000n,
      );
      // Any 27 letters and digits decode to some time: a token of that length is taken for a
      // KSUID only when asked.
      f.candidates[0]!.confident = false;
      return f;
    }
  }
  if (ULID.test(text) && /\d/.test(text) && /[a-z]/i.test(text)) {
    return reading(
      { id: 'ulid', short: 'ULID', label: 'ULID', precision: 'ms' },
      ulidMs(text) * NS_PER_MS,
    );
  }
  return undefined;
};
