// MM.dd HH:mm:ss, as some proxies log it: a month and a day with a dot, no year. The empty
// group stands where the other yearless layouts capture a fraction.
import { yearlessLayout } from './yearless.ts';

export const DOTTED_YEARLESS = /^(\d{2})\.(\d{2})\s+(\d{2}):(\d{2}):(\d{2})()(.*)$/;

export const readDottedYearless = yearlessLayout(DOTTED_YEARLESS, 'MM.DD HH:mm:ss');
