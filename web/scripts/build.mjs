// Bundles each page script (src/desktop/<page>.ts) into dist/<page>.js and copies pages/<page>.html
// beside it. Pages that do not exist yet are skipped.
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
console.log(`build: ${built} page(s) in dist/`);
