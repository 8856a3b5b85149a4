import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { BASE_TOKENS, DARK_TOKENS, LIGHT_TOKENS, tokensCss } from '../../../src/ui/tokens.ts';
import { ICONS, icon } from '../../../src/ui/icons.ts';
import { esc } from '../../../src/ui/dom.ts';

// The colour tables as the design states them, typed out independently of the generator. Four
// values are stronger than the first palette (text-secondary dark, text-tertiary, focus light,
// separator-strong) so that text, focus ring and control borders keep their contrast.
const SCHEME = `
bg #FAFBFE #090A0C
bg-alt #F4F6F8 #121314
surface #FFFFFF #1D1E20
surface-raised #FFFFFF #323335
fill rgba(0,0,0,0.05) rgba(255,255,255,0.07)
fill-strong rgba(0,0,0,0.09) rgba(255,255,255,0.12)
separator rgba(0,0,0,0.1) rgba(255,255,255,0.12)
separator-strong rgba(0,0,0,0.45) rgba(255,255,255,0.42)
text #1D1E20 #F4F6F8
text-secondary #68696B #ABACAF
text-tertiary #68696C #ACACAE
ink #1D1E20 #F4F6F8
on-ink #FFFFFF #090A0C
focus #2588E7 #66AFFE
success #017835 #54C674
warning #825B01 #DD9E04
danger #CC4543 #FE7F77
nav rgba(251,251,253,0.8) rgba(22,22,24,0.72)
accent #B95E01 #F48C3A
accent-strong #B95E01 #F48C3A
on-accent #FFFFFF #090A0C
accent-text #974C01 #F2B58C
accent-soft #FCE9DD #462C1A
tint-from #FCE9DD #462C1A
tint-to #FDF5EF #090A0C
shadow-card 0_1px_2px_rgba(0,0,0,0.04),0_8px_24px_rgba(0,0,0,0.06) 0_0_0_1px_rgba(255,255,255,0.06),0_8px_24px_rgba(0,0,0,0.4)
shadow-raised 0_2px_6px_rgba(0,0,0,0.06),0_18px_48px_rgba(0,0,0,0.12) 0_0_0_1px_rgba(255,255,255,0.08),0_18px_48px_rgba(0,0,0,0.55)
shadow-icon 0_6px_16px_rgba(0,0,0,0.16) 0_6px_18px_rgba(0,0,0,0.5)`;

const BASE = `
neutral-0 #FFFFFF|neutral-25 #FAFBFE|neutral-50 #F4F6F8|neutral-100 #EBEDEF|neutral-200 #DDDEE1
neutral-300 #C6C7CA|neutral-400 #A3A4A7|neutral-500 #7F8083|neutral-600 #68696B|neutral-700 #4C4D4F
neutral-800 #323335|neutral-900 #1D1E20|neutral-950 #121314|neutral-975 #090A0C|neutral-1000 #000000
orange-50 #FDF5EF|orange-100 #FCE9DD|orange-200 #F8D2BA|orange-300 #F2B58C|orange-400 #F48C3A
orange-500 #DB7102|orange-600 #B95E01|orange-700 #974C01|orange-800 #6E3C14|orange-900 #462C1A
radius-xs 6px|radius-sm 10px|radius-md 14px|radius-lg 20px|radius-xl 28px|radius-pill 999px
dur-fast 120ms|dur-base 200ms|dur-slow 360ms|icon-top #FE8F5B|icon-bottom #A86100
ease-standard cubic-bezier(0.2,0,0,1)|ease-emphasized cubic-bezier(0.3,0,0,1)|ease-exit cubic-bezier(0.4,0,1,1)`;

const squash = (v: string) => v.replace(/\s+/g, '');

test('token values match the design tables', () => {
  const light = new Map(LIGHT_TOKENS);
  const dark = new Map(DARK_TOKENS);
  const base = new Map(BASE_TOKENS);
  const rows = SCHEME.trim().split('\n');
  assert.equal(light.size, rows.length);
  assert.equal(dark.size, rows.length);
  for (const row of rows) {
    const [name, l, d] = row.split(' ') as [string, string, string];
    assert.equal(squash(light.get(`--ov-${name}`) ?? ''), l.replace(/_/g, ''), `light ${name}`);
    assert.equal(squash(dark.get(`--ov-${name}`) ?? ''), d.replace(/_/g, ''), `dark ${name}`);
  }
  const pairs = BASE.trim().split(/[\n|]/);
  for (const pair of pairs) {
    const [name, v] = pair.split(' ') as [string, string];
    assert.equal(squash(base.get(`--ov-${name}`) ?? ''), v, name);
  }
  assert.equal(base.size, pairs.length + 2, 'the base set is the tables plus the two font stacks');
  assert.match(
    base.get('--ov-font-sans') ?? '',
    /^-apple-system, .*"Segoe UI Variable Text".*"Microsoft YaHei", sans-serif$/,
  );
  assert.match(
    base.get('--ov-font-mono') ?? '',
    /^ui-monospace, "SF Mono".*"Liberation Mono", monospace$/,
  );
});

test('tokensCss writes the four rules in order for both scopes', () => {
  for (const [scope, forced, dflt] of [
    [':root', ':root[data-theme="dark"]', ':root:not([data-theme="light"])'],
    [':host', ':host([data-theme="dark"])', ':host(:not([data-theme="light"]))'],
  ] as const) {
    const css = tokensCss(scope);
    const rules = css.trim().split('\n');
    assert.equal(rules.length, 4, scope);
    const [r1, r2, r3, r4] = rules as [string, string, string, string];
    assert.ok(
      r1.startsWith(`${scope}{color-scheme:light dark;--ov-neutral-0:#FFFFFF;`),
      r1.slice(0, 60),
    );
    assert.ok(r1.includes('--ov-bg:#FAFBFE;') && !r1.includes('--ov-bg:#090A0C'));
    assert.ok(r2.startsWith(`@media (prefers-color-scheme: dark){${dflt}{`), r2.slice(0, 80));
    assert.ok(r2.includes('--ov-bg:#090A0C;'));
    assert.ok(r3.startsWith(`${forced}{`) && r3.includes('--ov-text:#F4F6F8;'));
    assert.ok(r4.includes('[data-theme="light"]') && r4.includes('--ov-text:#1D1E20;'));
  }
});

test('the product icon is a 240-point superellipse tile with per-use gradient ids', () => {
  const svg = icon(20, 'etcard');
  assert.match(svg, /^<svg [^>]*width="20" height="20" viewBox="0 0 24 24" aria-hidden="true"/);
  assert.ok(svg.includes('id="etcard-f"') && svg.includes('id="etcard-g"'));
  assert.ok(
    svg.includes(
      '<use href="#etcard-t" fill="url(#etcard-f)"/><use href="#etcard-t" fill="url(#etcard-g)"/>',
    ),
  );
  assert.ok(icon().includes('id="et-f"') && icon().includes('width="24"'));
  const d = /<path id="etcard-t" d="M([^"]+)Z"\/>/.exec(svg)?.[1];
  assert.ok(d);
  const pts = d.split('L').map((p) => p.split(' ').map(Number) as [number, number]);
  assert.equal(pts.length, 240);
  for (const p of d.split('L')) assert.match(p, /^\d+\.\d{3} \d+\.\d{3}$/);
  for (const [x, y] of pts) {
    const r = Math.abs(x - 12) ** 5 + Math.abs(y - 12) ** 5;
    // three decimals move a point by at most 0.0005 in each axis
    assert.ok(Math.abs(r ** 0.2 - 12) < 0.002, `${x},${y} off the curve`);
  }
  assert.equal(new Set(d.split('L')).size, 240, 'points are distinct');
  assert.ok(svg.includes('<circle cx="12" cy="12.2" r="7.9" fill="#FFFFFF"/>'));
  assert.ok(svg.includes('x="11.05" y="6.7" width="1.9" height="6.45" rx="0.95" fill="#B95E01"'));
  assert.ok(svg.includes('x="11.05" y="11.25" width="4.9" height="1.9" rx="0.95" fill="#B95E01"'));
  assert.ok(svg.includes('stop-opacity="0.24"') && svg.includes('offset="0.55"'));
});

test('line icons have their sizes, boxes and strokes', () => {
  const want: Record<string, [number, number, number]> = {
    close: [14, 16, 1.7],
    gear: [16, 20, 1.5],
    chevron: [10, 10, 1.6],
    check: [12, 12, 1.8],
    warn: [13, 16, 1.6],
    back: [14, 16, 1.7],
    plus: [12, 12, 1.7],
    search: [14, 16, 1.6],
  };
  assert.deepEqual(Object.keys(ICONS).sort(), Object.keys(want).sort());
  for (const [name, [size, box, stroke]] of Object.entries(want)) {
    const svg = ICONS[name as keyof typeof ICONS];
    assert.ok(svg.includes(`width="${size}" height="${size}" viewBox="0 0 ${box} ${box}"`), name);
    assert.ok(svg.includes(`stroke-width="${stroke}"`) && svg.includes('fill="none"'), name);
    assert.ok(svg.includes('stroke="currentColor"') && svg.includes('aria-hidden="true"'), name);
  }
  // The cog: eight teeth out to r 8.3 from a body of r 6.2 about (10,10), hole r 2.5.
  const gear = /d="([^"]+)"/.exec(ICONS.gear)?.[1] ?? '';
  const nums = [...gear.matchAll(/[ML](-?[\d.]+) (-?[\d.]+)/g)].map((m) =>
    Math.hypot(Number(m[1]) - 10, Number(m[2]) - 10),
  );
  assert.equal(nums.filter((r) => Math.abs(r - 8.3) < 0.01).length, 16);
  assert.equal(nums.filter((r) => Math.abs(r - 6.2) < 0.01).length, 9); // first point plus one per tooth end
  assert.ok(gear.includes('A2.5 2.5'));
});

test('esc replaces the five characters and takes any value', () => {
  assert.equal(
    esc(`<img src=x onerror="alert('1')">&`),
    '&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt;&amp;',
  );
  assert.equal(esc(undefined), '');
  assert.equal(esc(null), '');
  assert.equal(esc(42), '42');
  assert.equal(esc('北京 — ok'), '北京 — ok');
});

test('generated design files are up to date with their generator', () => {
  const web = fileURLToPath(new URL('../../..', import.meta.url));
  const r = spawnSync(process.execPath, ['scripts/gen-ui.mjs', '--check'], {
    cwd: web,
    encoding: 'utf8',
  });
  assert.equal(r.status, 0, r.stderr);
});

test('the shared style text defines every shared class', async () => {
  const { UI_CSS, PICKER_CSS } = await import('../../../src/ui/ui-css.ts');
  const classes = `et-muted et-seg et-select et-chips et-chip et-chip-add et-set et-set-group et-set-row
    et-set-col et-set-label et-set-picker et-pop et-pop-hd et-pop-main et-pop-ft et-ib et-now et-input
    et-hints et-link et-avatar et-sync et-account et-btn et-btn-ink et-btn-ghost et-row-btns et-picker`;
  for (const c of classes.split(/\s+/)) {
    assert.match(UI_CSS, new RegExp(`\\.${c}(?![\\w-])[^{]*\\{`), c);
  }
  assert.ok(UI_CSS.includes(PICKER_CSS));
  for (const c of ['et-picker-list', 'et-pz', 'et-pz-city', 'et-pz-empty'])
    assert.ok(PICKER_CSS.includes(`.${c}`), c);
});
