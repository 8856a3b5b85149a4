// Android logcat: month and day without a year, then the time to the millisecond.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { yearless } from './yearless.ts';

export const LOGCAT = /^(\d{2})-(\d{2})\s+(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(.*)$/;

export const fmtLogcat: Recogniser = (text, opts) => {
  const m = LOGCAT.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[7] ?? '', opts);
  if (!tail) return undefined;
  const c = yearless(Number(m[1]), Number(m[2]), [m[3], m[4], m[5], m[6]], tail, opts, {
    label: 'Android logcat',
  });
  return c && { candidates: [c], primary: 0 };
};
