// Kubernetes klog: a level letter, month and day without a year, and the time to the
// microsecond ("I1105 16:00:00.123456").
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { yearless } from './yearless.ts';

export const KLOG = /^[IWEF](\d{2})(\d{2})\s+(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(.*)$/;

export const fmtKlog: Recogniser = (text, opts) => {
  const m = KLOG.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[7] ?? '', opts);
  if (!tail) return undefined;
  const c = yearless(Number(m[1]), Number(m[2]), [m[3], m[4], m[5], m[6]], tail, opts, {
    label: 'klog',
  });
  return c && { candidates: [c], primary: 0 };
};
