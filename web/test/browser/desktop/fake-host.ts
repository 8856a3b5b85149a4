// A fake host for the three pages: installed before any page script runs, it records every
// command with its arguments, answers as the real host would, fails a command on demand and
// fires events into the handlers the page registered.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { WEB } from '../harness.ts';

export interface HostConfig {
  settings?: unknown;
  popupView?: string;
  account?: unknown;
  /** What autostart_status answers; "fail" makes it reject. */
  autostart?: boolean | null | 'fail';
  /** Commands that reject, with the error text they reject with. */
  fail?: Record<string, string>;
  /** What ax_status answers (macOS only asks). */
  ax?: boolean;
  /** The web view's platform string, e.g. "Win32", "MacIntel", "Linux x86_64". */
  platform?: string;
  /** What desktop_status answers; install_desktop_helper turns a missing helper installed. */
  desktop?: Record<string, unknown>;
  /** The account service's origin the host hands the pages; FAKE_ACCOUNT_BASE unless given. */
  accountBase?: string;
}

/**
 * The fake host's account service: another origin than the maker's site, so that a page that
 * kept its own copy of the site would link to the wrong place.
 */
export const FAKE_ACCOUNT_BASE = 'https://accounts.example.test';

export interface Call {
  cmd: string;
  args: Record<string, unknown> | null;
}

export interface HostPageOptions {
  timezoneId?: string;
  locale?: string;
  colorScheme?: 'light' | 'dark';
  viewport?: { width: number; height: number };
  /** Fixed start of the page's clock (epoch ms); the clock then runs only when a test says so. */
  time?: number;
  host?: HostConfig;
}

export interface HostPage {
  context: BrowserContext;
  page: Page;
  errors: string[];
  calls(cmd?: string): Promise<Call[]>;
  clearCalls(): Promise<void>;
  emit(event: string, payload: unknown): Promise<void>;
  fail(cmd: string, error: string | null): Promise<void>;
  state(): Promise<{ settings: unknown; autostart: unknown; clipboard: string[] }>;
  close(): Promise<void>;
}

/** Runs inside the page, before its scripts: must not close over anything. */
function installFakeHost(cfg: HostConfig): void {
  type Handler = (e: { payload: unknown }) => void;
  const state = {
    settings: cfg.settings === undefined ? {} : cfg.settings,
    popupView: cfg.popupView ?? 'main',
    account: cfg.account === undefined ? { signedIn: false, name: null, email: null } : cfg.account,
    autostart: cfg.autostart === undefined ? false : cfg.autostart,
    ax: cfg.ax !== false,
    fail: { ...(cfg.fail ?? {}) } as Record<string, string | undefined>,
    calls: [] as { cmd: string; args: unknown }[],
    listeners: {} as Record<string, Handler[]>,
    clipboard: [] as string[],
    desktop: { ...(cfg.desktop ?? {}) } as Record<string, unknown>,
  };
  const copy = (v: unknown) => (v === undefined ? null : JSON.parse(JSON.stringify(v)));
  const emit = (event: string, payload: unknown) => {
    for (const h of state.listeners[event] ?? []) h({ payload: copy(payload) });
  };
  // Like the real host: events arrive after the command's reply, never inside the call.
  const later = (fn: () => void) => void Promise.resolve().then(() => Promise.resolve().then(fn));
  if (cfg.platform !== undefined) {
    const p = cfg.platform;
    Object.defineProperty(Navigator.prototype, 'platform', { get: () => p, configurable: true });
  }
  const w = window as unknown as Record<string, unknown>;
  w['__fakeHost'] = { state, emit };
  w['__MARLOWEN_ACCOUNT_BASE__'] = cfg.accountBase;
  w['__MARLOWEN__'] = {
    invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
      state.calls.push({ cmd, args: copy(args) });
      const err = state.fail[cmd];
      if (err !== undefined) return Promise.reject(err);
      const a = args ?? {};
      switch (cmd) {
        case 'get_settings':
          return Promise.resolve(copy(state.settings));
        case 'set_settings':
          state.settings = copy(a['value']);
          later(() => emit('settings', state.settings));
          return Promise.resolve(null);
        case 'version':
          return Promise.resolve('0.1.2');
        case 'account_status':
          return Promise.resolve(copy(state.account));
        case 'popup_view':
          return Promise.resolve(state.popupView);
        case 'open_popup':
          state.popupView = typeof a['view'] === 'string' ? (a['view'] as string) : 'main';
          later(() => emit('popup-view', state.popupView));
          return Promise.resolve(null);
        case 'autostart_status':
          if (state.autostart === 'fail') return Promise.reject('start at login is not available');
          return Promise.resolve(state.autostart);
        case 'ax_status':
          return Promise.resolve(state.ax);
        case 'set_autostart':
          state.autostart = a['on'] === true;
          return Promise.resolve(null);
        case 'desktop_status':
          return Promise.resolve(copy(state.desktop));
        case 'install_desktop_helper':
          state.desktop['helper'] = 'installed';
          return Promise.resolve(copy(state.desktop));
        case 'write_clipboard':
          state.clipboard.push(String(a['text']));
          return Promise.resolve(null);
        default:
          return Promise.resolve(null);
      }
    },
    listen(event: string, handler: Handler) {
      (state.listeners[event] ??= []).push(handler);
      return Promise.resolve(() => {});
    },
  };
}

/** The pages' own origin in the tests, as the host serves them from its own origin. */
export const ORIGIN = 'http://marlowen.localhost';

/**
 * Serves a folder under ORIGIN inside the context (nothing touches the network). Pages loaded
 * from file:// would be cross-origin to their own scripts and see muted error messages.
 */
export async function serveDir(context: BrowserContext, dir: string): Promise<void> {
  await context.route(`${ORIGIN}/**`, (route) => {
    const name = new URL(route.request().url()).pathname.replace(/^\/+/, '');
    const file = join(dir, name);
    if (!name || name.includes('..') || !existsSync(file)) return route.fulfill({ status: 404 });
    const type = name.endsWith('.html') ? 'text/html' : 'text/javascript';
    return route.fulfill({ path: file, contentType: `${type}; charset=utf-8` });
  });
}

export function distUrl(page: 'card' | 'popup' | 'welcome'): string {
  const file = join(WEB, 'dist', `${page}.html`);
  if (!existsSync(file)) throw new Error(`${file} is missing: run npm run build first`);
  return `${ORIGIN}/${page}.html`;
}

export async function openHostPage(
  browser: Browser,
  which: 'card' | 'popup' | 'welcome',
  opts: HostPageOptions = {},
): Promise<HostPage> {
  const context = await browser.newContext({
    timezoneId: opts.timezoneId ?? 'Europe/Berlin',
    locale: opts.locale ?? 'en-US',
    colorScheme: opts.colorScheme ?? 'light',
    viewport: opts.viewport ?? { width: 400, height: 520 },
    reducedMotion: 'reduce',
  });
  await context.addInitScript('(globalThis.__name ??= (fn) => fn);');
  await context.addInitScript(installFakeHost, {
    accountBase: FAKE_ACCOUNT_BASE,
    ...(opts.host ?? {}),
  });
  await serveDir(context, join(WEB, 'dist'));
  const page = await context.newPage();
  if (opts.time !== undefined) await page.clock.install({ time: opts.time });
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(distUrl(which));
  type Fake = {
    state: {
      calls: Call[];
      fail: Record<string, string | undefined>;
      clipboard: string[];
    } & Record<string, unknown>;
    emit(event: string, payload: unknown): void;
  };
  return {
    context,
    page,
    errors,
    calls: (cmd?: string) =>
      page.evaluate((c) => {
        const all = (window as unknown as { __fakeHost: Fake }).__fakeHost.state.calls;
        return JSON.parse(JSON.stringify(c ? all.filter((x) => x.cmd === c) : all)) as Call[];
      }, cmd ?? null),
    clearCalls: () =>
      page.evaluate(() => {
        (window as unknown as { __fakeHost: Fake }).__fakeHost.state.calls.length = 0;
      }),
    emit: (event: string, payload: unknown) =>
      page.evaluate(
        ([e, p]) => (window as unknown as { __fakeHost: Fake }).__fakeHost.emit(e as string, p),
        [event, payload] as const,
      ),
    fail: (cmd: string, error: string | null) =>
      page.evaluate(
        ([c, e]) => {
          const f = (window as unknown as { __fakeHost: Fake }).__fakeHost.state.fail;
          if (e === null) delete f[c as string];
          else f[c as string] = e;
        },
        [cmd, error] as const,
      ),
    state: () =>
      page.evaluate(() => {
        const s = (window as unknown as { __fakeHost: Fake }).__fakeHost.state;
        return JSON.parse(
          JSON.stringify({
            settings: s['settings'],
            autostart: s['autostart'],
            clipboard: s.clipboard,
          }),
        );
      }),
    close: () => context.close(),
  };
}

/** Waits until the page has sent a command matching the test (polling the fake's record). */
export async function waitForCall(
  hp: HostPage,
  cmd: string,
  match: (c: Call) => boolean = () => true,
  timeout = 5000,
): Promise<Call> {
  const end = Date.now() + timeout;
  for (;;) {
    const found = (await hp.calls(cmd)).filter(match);
    if (found.length) return found[found.length - 1]!;
    if (Date.now() > end)
      throw new Error(`no ${cmd} call arrived: ${JSON.stringify(await hp.calls())}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
