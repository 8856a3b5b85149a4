// MM.dd HH:mm:ss, as some proxies log it: a month and a day with a dot, no year.
import type { Recogniser } from '../types.ts';
import { parseZoneTail } from '../zone-tail.ts';
import { yearless } from './yearless.ts';

export const DOTTED_YEARLESS = /^(\d{2})\.(\d{2})\s+(\d{2}):(\d{2}):(\d{2})(.*)$/;

export const fmtDottedYearless: Recogniser = (text, opts) => {
  const m = DOTTED_YEARLESS.exec(text);
  if (!m) return undefined;
  const tail = parseZoneTail(m[6] ?? '', opts);
  if (!tail) return undefined;
  const c = yearless(Number(m[1]), Number(m[2]), [m[3], m[4], m[5]], tail, opts, {
    label: 'MM.DD HH:mm:ss',
  });
  return c && { candidates: [c], primary: 0 };
};
