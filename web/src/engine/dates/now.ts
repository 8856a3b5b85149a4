// The word now, in English or Chinese: the moment the text is read.
import type { Recogniser } from '../types.ts';
import { NS_PER_MS } from '../constants.ts';
import { inRange } from '../range.ts';

export const NOW = /^(now|现在)$/i;

export const readNow: Recogniser = (text, opts) => {
  if (!NOW.test(text) || !Number.isFinite(opts.now)) return undefined;
  const ns = BigInt(Math.floor(opts.now)) * NS_PER_MS;
  if (!inRange(ns)) return undefined;
  return {
    candidates: [
      {
        id: 'now',
        short: 'now',
        label: 'Now',
        ns,
        precision: 'ms',
        notes: [],
        confident: false,
      },
    ],
    primary: 0,
  };
};
