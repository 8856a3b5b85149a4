// Shared pieces of the browser tests: one Chromium per test file (Debian's own build, never a
// downloaded one), one esbuild bundle per test page, and a fresh context per test with its time
// zone, language and colour scheme pinned so that nothing depends on the machine.
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { build } from 'esbuild';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const WEB = fileURLToPath(new URL('../..', import.meta.url));
/** Bundled test pages; git-ignored. */
export const PAGES_DIR = join(WEB, 'build', 'browser-pages');
/** Screenshots and other artifacts a run leaves for people to look at; git-ignored. */
export const RESULTS_DIR = join(WEB, 'test-results');

export function chromiumPath(): string {
  const fromEnv = process.env['CHROMIUM_PATH'];
  if (fromEnv) return fromEnv;
  try {
    const found = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
    if (found) return found;
  } catch {
    // fall through to the Debian path
  }
  return '/usr/bin/chromium';
}

// The machine reaches nothing but package registries: every flag here keeps Chromium from trying.
const ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-default-apps',
  '--disable-extensions',
  '--font-render-hinting=none',
];

/** Starts headless Chromium; Playwright gives every launch a fresh throw-away profile folder. */
export async function launch(): Promise<Browser> {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ARGS,
    timeout: 60_000,
  });
}

const built = new Map<string, Promise<string>>();

/**
 * Bundles a page script (a path relative to web/) into build/browser-pages/<name>.js beside a
 * minimal HTML page, and gives the page's file:// URL. Each entry is built once per process.
 */
export function buildPage(entry: string, title = basename(entry)): Promise<string> {
  let url = built.get(entry);
  if (!url) {
    url = (async () => {
      mkdirSync(PAGES_DIR, { recursive: true });
      const name = entry.replace(/[^\w.-]+/g, '_').replace(/\.ts$/, '');
      const js = join(PAGES_DIR, `${name}.js`);
      const html = join(PAGES_DIR, `${name}.html`);
      await build({
        entryPoints: [join(WEB, entry)],
        bundle: true,
        format: 'iife',
        target: 'es2022',
        outfile: js,
        logLevel: 'warning',
        sourcemap: 'inline',
      });
      writeFileSync(
        html,
        `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${title}</title>` +
          `</head><body><script src="./${name}.js"></script></body></html>\n`,
      );
      return pathToFileURL(html).href;
    })();
    built.set(entry, url);
  }
  return url;
}

export interface PageOptions {
  timezoneId?: string;
  locale?: string;
  colorScheme?: 'light' | 'dark';
  viewport?: { width: number; height: number };
  deviceScaleFactor?: number;
  /** Entrances are switched off unless a test asks for them. */
  reducedMotion?: 'reduce' | 'no-preference';
  /** What the fake copy hook answers: true (reached the clipboard) or false. */
  copyResult?: boolean;
}

export interface Opened {
  context: BrowserContext;
  page: Page;
  /** Texts handed to the copy hook so far, oldest first. */
  copies(): Promise<string[]>;
  /** Script errors the page raised; a test ends by checking this is empty. */
  errors: string[];
}

/**
 * Opens a page in a fresh context. Before any page script runs, the context installs a fake copy
 * hook that records each text and answers with copyResult (settable later through
 * `window.__copyResult`).
 */
export async function openPage(
  browser: Browser,
  url: string,
  opts: PageOptions = {},
): Promise<Opened> {
  const context = await browser.newContext({
    timezoneId: opts.timezoneId ?? 'Europe/Berlin',
    locale: opts.locale ?? 'en-US',
    colorScheme: opts.colorScheme ?? 'light',
    viewport: opts.viewport ?? { width: 480, height: 900 },
    deviceScaleFactor: opts.deviceScaleFactor ?? 1,
    reducedMotion: opts.reducedMotion ?? 'reduce',
  });
  // tsx compiles the tests with esbuild's keepNames, which wraps named functions in a `__name`
  // helper; callbacks handed to page.evaluate carry that call into the page, so give it one.
  await context.addInitScript('(globalThis.__name ??= (fn) => fn);');
  await context.addInitScript((answer: boolean) => {
    const w = window as unknown as {
      __copies: string[];
      __copyResult: boolean;
      __MARLOWEN_COPY__: (text: string) => Promise<boolean>;
    };
    w.__copies = [];
    w.__copyResult = answer;
    w.__MARLOWEN_COPY__ = (text: string) => {
      w.__copies.push(text);
      return Promise.resolve(w.__copyResult);
    };
  }, opts.copyResult ?? true);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.goto(url);
  return {
    context,
    page,
    errors,
    copies: () =>
      page.evaluate(() => (window as unknown as { __copies: string[] }).__copies.slice()),
  };
}

/** Saves a screenshot under test-results/ and gives its path. */
export function resultPath(name: string): string {
  mkdirSync(RESULTS_DIR, { recursive: true });
  return join(RESULTS_DIR, name);
}

export function chromiumAvailable(): boolean {
  return existsSync(chromiumPath());
}
