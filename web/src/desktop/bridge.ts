// The one place that touches the host's global objects. The host installs window.__MARLOWEN__
// (and the account service's origin beside it) before any page script runs; everything a page
// asks of the host goes through invoke, everything the host tells a page arrives through listen.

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
    __MARLOWEN_ACCOUNT_BASE__?: string;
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

/**
 * The account service's HTTPS origin (no final "/") that the host was built against, or
 * undefined without a host.
 */
export function hostAccountBase(): string | undefined {
  const base = typeof window === 'undefined' ? undefined : window.__MARLOWEN_ACCOUNT_BASE__;
  return typeof base === 'string' ? base : undefined;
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

/** Every copy in the window goes through this hook, which hands the text to the host. */
export function installCopyHook(): void {
  window.__MARLOWEN_COPY__ = (text: string) =>
    invoke('write_clipboard', { text }).then(
      () => true,
      () => false,
    );
}
