// Android logcat: month and day without a year, then the time to the millisecond.
import { yearlessLayout } from './yearless.ts';

export const LOGCAT = /^(\d{2})-(\d{2})\s+(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(.*)$/;

export const readLogcat = yearlessLayout(LOGCAT, 'Android logcat');
