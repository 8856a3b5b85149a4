// Bundles each page script (src/desktop/<page>.ts) into dist/<page>.js and copies pages/<page>.html
// beside it (pages that do not exist yet are skipped), and the command line's engine into
// dist/engine.js.
import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PAGE_BUILD } from './page-build.mjs';

const web = fileURLToPath(new URL('..', import.meta.url));
const dist = join(web, 'dist');
mkdirSync(dist, { recursive: true });
const pages = ['card', 'popup', 'welcome'];
let built = 0;
for (const page of pages) {
  const entry = join(web, 'src', 'desktop', `${page}.ts`);
  const html = join(web, 'pages', `${page}.html`);
  if (!existsSync(entry) || !existsSync(html)) continue;
  await build({
    ...PAGE_BUILD,
    entryPoints: [entry],
    format: 'iife',
    outfile: join(dist, `${page}.js`),
    logLevel: 'warning',
  });
  copyFileSync(html, join(dist, `${page}.html`));
  built++;
}
// The engine as the command line runs it, outside any page: no DOM, one global object.
await build({
  ...PAGE_BUILD,
  entryPoints: [join(web, 'src', 'terminal', 'terminal.ts')],
  format: 'iife',
  outfile: join(dist, 'engine.js'),
  logLevel: 'warning',
});
console.log(`build: ${built} page(s) and the engine in dist/`);
