// Writes the page's browser list (src/desktop/gen/browsers.ts) from the one list the host shares
// (../shared/browsers.json). Runs as part of `npm run build`; with --check it only reports
// whether the file on disk is up to date. Entries are written lower-case (A to Z only), as the
// rule compares them.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = fileURLToPath(new URL('..', import.meta.url));
const list = JSON.parse(readFileSync(join(web, '..', 'shared', 'browsers.json'), 'utf8'));
const out = join(web, 'src', 'desktop', 'gen', 'browsers.ts');

const lower = (s) => s.replace(/[A-Z]/g, (c) => c.toLowerCase());
const entries = (key) => {
  const values = list[key];
  if (!Array.isArray(values) || !values.every((v) => /^[A-Za-z0-9._-]+$/.test(v))) {
    throw new Error(`shared/browsers.json: ${key} must be a list of names`);
  }
  return `[\n${values.map((v) => `  ${JSON.stringify(lower(v))},`).join('\n')}\n]`;
};

const text =
  '// Generated from shared/browsers.json by scripts/gen-browsers.mjs (part of `npm run build`);\n' +
  '// edit the list there.\n\n' +
  "/** An id or a name that begins with one of these is a browser's. */\n" +
  `export const BROWSER_PREFIXES: readonly string[] = ${entries('prefixes')};\n\n` +
  '/** An id or a name that is one of these, optionally followed by ".exe", is a browser\'s. */\n' +
  `export const BROWSER_PROGRAMS: readonly string[] = ${entries('programs')};\n`;

let old = '';
try {
  old = readFileSync(out, 'utf8');
} catch {
  // absent: written below
}
if (old !== text) {
  if (process.argv.includes('--check')) {
    console.error('gen-browsers: src/desktop/gen/browsers.ts is out of date (run npm run build)');
    process.exit(1);
  }
  mkdirSync(join(out, '..'), { recursive: true });
  writeFileSync(out, text);
}
