// The engine as the pages ship it, for benchmarks that set it beside other libraries' shipped
// code: bundled by esbuild as the page build does. Run from source through tsx instead, every
// function made inside a call is first given its name (tsx transforms with keepNames), which
// costs more than some whole readings and is never in what ships.
import { build } from 'esbuild';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { PAGE_BUILD } from '../scripts/page-build.mjs';

type Engine = typeof import('../src/engine/index.ts');

export async function shippedEngine(): Promise<Engine> {
  const dir = mkdtempSync(join(tmpdir(), 'marlowen-bench-'));
  const outfile = join(dir, 'engine.mjs');
  try {
    await build({
      ...PAGE_BUILD,
      entryPoints: [fileURLToPath(new URL('../src/engine/index.ts', import.meta.url))],
      format: 'esm',
      outfile,
      logLevel: 'warning',
    });
    return (await import(pathToFileURL(outfile).href)) as Engine;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
