// Kubernetes klog: a level letter, month and day without a year, and the time to the
// microsecond ("I1105 16:00:00.123456").
import { yearlessLayout } from './yearless.ts';

export const KLOG = /^[IWEF](\d{2})(\d{2})\s+(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(.*)$/;

export const readKlog = yearlessLayout(KLOG, 'klog');
