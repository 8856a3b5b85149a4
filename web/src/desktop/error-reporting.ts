// Uncaught errors and unhandled rejections of a window's script go to the host's log command.
import { report } from './bridge.ts';

export function rejectionText(reason: unknown): string {
  try {
    const stack = (reason as { stack?: unknown } | null)?.stack;
    if (typeof stack === 'string' && stack) return stack;
    return String(reason);
  } catch {
    return 'unknown reason';
  }
}

let reporting = false;

/** Installed once per window, on load. */
export function installErrorReporting(): void {
  if (reporting) return;
  reporting = true;
  window.addEventListener('error', (e) => {
    report(`${e.message} @ ${e.filename}:${e.lineno}`);
  });
  window.addEventListener('unhandledrejection', (e) => {
    report(`unhandled: ${rejectionText(e.reason)}`);
  });
}
