// Writes the mechanical parts of the design system into src/ui/gen/: the token tables and the
// geometry of the icons (the product tile's superellipse and the gear). Runs as the first step
// of `npm run build`; with --check it only reports whether the files on disk are up to date.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = fileURLToPath(new URL('..', import.meta.url));
const genDir = join(web, 'src', 'ui', 'gen');

const neutral = [
  [0, '#FFFFFF'],
  [25, '#FAFBFE'],
  [50, '#F4F6F8'],
  [100, '#EBEDEF'],
  [200, '#DDDEE1'],
  [300, '#C6C7CA'],
  [400, '#A3A4A7'],
  [500, '#7F8083'],
  [600, '#68696B'],
  [700, '#4C4D4F'],
  [800, '#323335'],
  [900, '#1D1E20'],
  [950, '#121314'],
  [975, '#090A0C'],
  [1000, '#000000'],
];
const orange = [
  [50, '#FDF5EF'],
  [100, '#FCE9DD'],
  [200, '#F8D2BA'],
  [300, '#F2B58C'],
  [400, '#F48C3A'],
  [500, '#DB7102'],
  [600, '#B95E01'],
  [700, '#974C01'],
  [800, '#6E3C14'],
  [900, '#462C1A'],
];

const BASE = [
  ...neutral.map(([k, v]) => [`--ov-neutral-${k}`, v]),
  ...orange.map(([k, v]) => [`--ov-orange-${k}`, v]),
  [
    '--ov-font-sans',
    '-apple-system, BlinkMacSystemFont, "Segoe UI Variable Text", "Segoe UI", Roboto, "Helvetica Neue", Arial, "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", sans-serif',
  ],
  [
    '--ov-font-mono',
    'ui-monospace, "SF Mono", "JetBrains Mono", Menlo, Consolas, "Liberation Mono", monospace',
  ],
  ['--ov-radius-xs', '6px'],
  ['--ov-radius-sm', '10px'],
  ['--ov-radius-md', '14px'],
  ['--ov-radius-lg', '20px'],
  ['--ov-radius-xl', '28px'],
  ['--ov-radius-pill', '999px'],
  ['--ov-dur-fast', '120ms'],
  ['--ov-dur-base', '200ms'],
  ['--ov-dur-slow', '360ms'],
  ['--ov-ease-standard', 'cubic-bezier(0.2, 0, 0, 1)'],
  ['--ov-ease-emphasized', 'cubic-bezier(0.3, 0, 0, 1)'],
  ['--ov-ease-exit', 'cubic-bezier(0.4, 0, 1, 1)'],
  ['--ov-icon-top', '#FE8F5B'],
  ['--ov-icon-bottom', '#A86100'],
];

// [token, light, dark]
// The text greys, the focus ring and the control border are a little stronger than the first
// palette had them: each was moved just far enough to reach 4.5:1 (text) or 3:1 (ring, border)
// against every surface it is drawn on, hover and active rows included.
const SCHEME = [
  ['--ov-bg', '#FAFBFE', '#090A0C'],
  ['--ov-bg-alt', '#F4F6F8', '#121314'],
  ['--ov-surface', '#FFFFFF', '#1D1E20'],
  ['--ov-surface-raised', '#FFFFFF', '#323335'],
  ['--ov-fill', 'rgba(0, 0, 0, 0.05)', 'rgba(255, 255, 255, 0.07)'],
  ['--ov-fill-strong', 'rgba(0, 0, 0, 0.09)', 'rgba(255, 255, 255, 0.12)'],
  ['--ov-separator', 'rgba(0, 0, 0, 0.1)', 'rgba(255, 255, 255, 0.12)'],
  ['--ov-separator-strong', 'rgba(0, 0, 0, 0.45)', 'rgba(255, 255, 255, 0.42)'],
  ['--ov-text', '#1D1E20', '#F4F6F8'],
  ['--ov-text-secondary', '#68696B', '#ABACAF'],
  ['--ov-text-tertiary', '#68696C', '#ACACAE'],
  ['--ov-ink', '#1D1E20', '#F4F6F8'],
  ['--ov-on-ink', '#FFFFFF', '#090A0C'],
  ['--ov-focus', '#2588E7', '#66AFFE'],
  ['--ov-success', '#017835', '#54C674'],
  ['--ov-warning', '#825B01', '#DD9E04'],
  ['--ov-danger', '#CC4543', '#FE7F77'],
  ['--ov-nav', 'rgba(251, 251, 253, 0.8)', 'rgba(22, 22, 24, 0.72)'],
  ['--ov-accent', '#B95E01', '#F48C3A'],
  ['--ov-accent-strong', '#B95E01', '#F48C3A'],
  ['--ov-on-accent', '#FFFFFF', '#090A0C'],
  ['--ov-accent-text', '#974C01', '#F2B58C'],
  ['--ov-accent-soft', '#FCE9DD', '#462C1A'],
  ['--ov-tint-from', '#FCE9DD', '#462C1A'],
  ['--ov-tint-to', '#FDF5EF', '#090A0C'],
  [
    '--ov-shadow-card',
    '0 1px 2px rgba(0, 0, 0, 0.04), 0 8px 24px rgba(0, 0, 0, 0.06)',
    '0 0 0 1px rgba(255, 255, 255, 0.06), 0 8px 24px rgba(0, 0, 0, 0.4)',
  ],
  [
    '--ov-shadow-raised',
    '0 2px 6px rgba(0, 0, 0, 0.06), 0 18px 48px rgba(0, 0, 0, 0.12)',
    '0 0 0 1px rgba(255, 255, 255, 0.08), 0 18px 48px rgba(0, 0, 0, 0.55)',
  ],
  ['--ov-shadow-icon', '0 6px 16px rgba(0, 0, 0, 0.16)', '0 6px 18px rgba(0, 0, 0, 0.5)'],
];

const f3 = (v) => (Math.abs(v) < 0.0005 ? 0 : v).toFixed(3);
const r3 = (v) => {
  const s = (Math.round(v * 1000) / 1000).toFixed(3).replace(/\.?0+$/, '');
  return s === '-0' ? '0' : s;
};

// The tile: |x − 12|⁵ + |y − 12|⁵ = 12⁵, sampled at 240 evenly spaced parameter angles.
function tilePath() {
  const pts = [];
  for (let i = 0; i < 240; i++) {
    const t = (2 * Math.PI * i) / 240;
    const c = Math.cos(t);
    const s = Math.sin(t);
    const x = 12 + 12 * Math.sign(c) * Math.abs(c) ** 0.4;
    const y = 12 + 12 * Math.sign(s) * Math.abs(s) ** 0.4;
    pts.push(`${f3(x)} ${f3(y)}`);
  }
  return `M${pts.join('L')}Z`;
}

// Coordinates of the tile are written with exactly three decimals.
// Eight teeth around (10,10): each tooth rises from the body (r 6.2) to r 8.3, the body arcs between.
function gearPath() {
  const cx = 10;
  const cy = 10;
  const pt = (r, deg) => {
    const a = ((deg - 90) * Math.PI) / 180;
    return `${r3(cx + r * Math.cos(a))} ${r3(cy + r * Math.sin(a))}`;
  };
  let d = '';
  for (let i = 0; i < 8; i++) {
    const a = i * 45;
    if (i === 0) d += `M${pt(6.2, a - 12)}`;
    d += `L${pt(8.3, a - 8)}L${pt(8.3, a + 8)}L${pt(6.2, a + 12)}`;
    d += `A6.2 6.2 0 0 1 ${pt(6.2, a + 45 - 12)}`;
  }
  return `${d}ZM${r3(cx + 2.5)} ${cy}A2.5 2.5 0 1 1 ${r3(cx - 2.5)} ${cy}A2.5 2.5 0 1 1 ${r3(cx + 2.5)} ${cy}Z`;
}

const header =
  '// Generated by scripts/gen-ui.mjs (part of `npm run build`); edit the generator, not this file.\n';
const table = (rows) => `[\n${rows.map((r) => `  ${JSON.stringify(r)},`).join('\n')}\n]`;

const files = {
  'tokens.ts':
    header +
    `export const BASE_TOKENS: ReadonlyArray<readonly [string, string]> = ${table(BASE)};\n\n` +
    `export const LIGHT_TOKENS: ReadonlyArray<readonly [string, string]> = ${table(SCHEME.map(([k, l]) => [k, l]))};\n\n` +
    `export const DARK_TOKENS: ReadonlyArray<readonly [string, string]> = ${table(SCHEME.map(([k, , d]) => [k, d]))};\n`,
  'icon-paths.ts':
    header +
    `/** The product tile: a superellipse of exponent 5 filling the 24-unit box, 240 points. */\n` +
    `export const TILE_PATH = ${JSON.stringify(tilePath())};\n\n` +
    `/** The settings cog in its 20-unit box: eight teeth, body radius 6.2, tips 8.3, hole 2.5. */\n` +
    `export const GEAR_PATH = ${JSON.stringify(gearPath())};\n`,
};

const check = process.argv.includes('--check');
let stale = [];
mkdirSync(genDir, { recursive: true });
for (const [name, text] of Object.entries(files)) {
  const path = join(genDir, name);
  let old = '';
  try {
    old = readFileSync(path, 'utf8');
  } catch {
    // absent: written below
  }
  if (old === text) continue;
  if (check) stale.push(name);
  else writeFileSync(path, text);
}
if (check && stale.length) {
  console.error(`gen-ui: out of date: ${stale.join(', ')} (run npm run build)`);
  process.exit(1);
}
