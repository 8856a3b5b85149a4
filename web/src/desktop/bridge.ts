// The one place that touches the host's global object. The host installs
// window.__MARLOWEN__ before any page script runs; everything a page asks of the host goes
// through invoke, everything the host tells a page arrives through listen.

export interface HostEvent {
  payload: unknown;
}

export interface HostBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): unknown;
}

export type CopyHook = (text: string) => Promise<boolean>;

declare global {
  interface Window {
    __MARLOWEN__?: HostBridge;
    __MARLOWEN_COPY__?: CopyHook;
  }
}

function host(): HostBridge {
  const bridge = window.__MARLOWEN__;
  if (!bridge) throw new Error('host bridge missing');
  return bridge;
}

/** Calls a host command; fails with the host's error (a text) or when there is no host. */
export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return Promise.resolve(host().invoke(cmd, args)) as Promise<T>;
  } catch (e) {
    return Promise.reject(e);
  }
}

/** Subscribes to a host event; the handler gets { payload }. */
export function listen(event: string, handler: (event: HostEvent) => void): void {
  host().listen(event, handler);
}

export type Platform = 'mac' | 'windows' | 'linux';

export function platformOf(s: string): Platform {
  if (s.includes('Mac')) return 'mac';
  if (s.includes('Win')) return 'windows';
  return 'linux';
}

/** Looked at once, on load. */
export const platform: Platform = platformOf(
  typeof navigator === 'undefined' ? '' : navigator.platform || '',
);

export const BROWSERS: readonly RegExp[] = Object.freeze([
  /^com\.google\.Chrome/i,
  /^com\.microsoft\.edgemac/i,
  /^com\.brave\.Browser/i,
  /^company\.thebrowser\.Browser/i,
  /^com\.vivaldi\.Vivaldi/i,
  /^com\.operasoftware\.Opera/i,
  /^org\.chromium\.Chromium/i,
  /^(?:chrome|msedge|brave|vivaldi|opera|chromium|arc)(?:\.exe)?$/i,
  /^(?:google-chrome|chromium-browser|microsoft-edge|brave-browser)/i,
]);

export interface AppIdentity {
  id?: unknown;
  name?: unknown;
}

export function isBrowser(app: AppIdentity | null | undefined): boolean {
  if (!app || typeof app !== 'object') return false;
  const id = typeof app.id === 'string' ? app.id : '';
  const name = typeof app.name === 'string' ? app.name : '';
  return BROWSERS.some((re) => re.test(id) || re.test(name));
}

/** Sends a report to the host; a report must never raise, whatever state the bridge is in. */
export function report(msg: string): void {
  try {
    const p = window.__MARLOWEN__?.invoke('js_log', { msg });
    if (p && typeof (p as Promise<unknown>).catch === 'function') {
      (p as Promise<unknown>).catch(() => {});
    }
  } catch {
    // nowhere left to report to
  }
}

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

/** Uncaught errors and unhandled rejections go to the host's log command. */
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

/** Every copy in the window goes through this hook, which hands the text to the host. */
export function installCopyHook(): void {
  window.__MARLOWEN_COPY__ = (text: string) =>
    invoke('write_clipboard', { text }).then(
      () => true,
      () => false,
    );
}

export function addStyle(css: string): HTMLStyleElement {
  const style = document.createElement('style');
  style.textContent = css;
  document.head.appendChild(style);
  return style;
}

/** The window's theme: "auto" leaves it to the operating system. */
export function applyDocumentTheme(theme: string): void {
  const root = document.documentElement;
  if (theme === 'light' || theme === 'dark') root.setAttribute('data-theme', theme);
  else root.removeAttribute('data-theme');
}

export function appContainer(): HTMLElement {
  const app = document.getElementById('app');
  if (!app) throw new Error('page has no #app container');
  return app;
}
