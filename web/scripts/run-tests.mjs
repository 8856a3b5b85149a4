// Runs every *.test.ts under test/<kind>/ with Node's own test runner, TypeScript through tsx.
// Node 20's runner takes no globs, so the files are found here.
import { readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const web = fileURLToPath(new URL('..', import.meta.url));
const kind = process.argv[2] ?? 'unit';
const dir = join(web, 'test', kind);

function find(d) {
  let out = [];
  let names;
  try {
    names = readdirSync(d);
  } catch {
    return out;
  }
  for (const name of names.sort()) {
    const p = join(d, name);
    if (statSync(p).isDirectory()) out = out.concat(find(p));
    else if (name.endsWith('.test.ts')) out.push(relative(web, p));
  }
  return out;
}

const files = find(dir);
if (files.length === 0) {
  console.log(`no ${kind} tests`);
  process.exit(0);
}
const extra = process.argv.slice(3);
const r = spawnSync(process.execPath, ['--import', 'tsx', '--test', ...extra, ...files], {
  cwd: web,
  stdio: 'inherit',
});
process.exit(r.status ?? 1);
