// `marlowen parse` and `marlowen annotate` as a user runs them in a terminal: no display, no
// session bus, no running program. The engine in the command is checked against the same
// engine's script run by Node.

import { spawn } from 'node:child_process';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = dirname(fileURLToPath(import.meta.url));
// Not the desktop harness: nothing here may need its virtual display.
const PROGRAM = process.env.MARLOWEN_BIN ?? join(here, '..', '..', 'build-e2e', 'marlowen');
const ENGINE = join(here, '..', '..', '..', 'web', 'dist', 'engine.js');
const ZONE = 'Europe/Berlin';

const home = mkdtempSync(join(tmpdir(), 'marlowen-terminal-'));
const config = join(home, '.config', 'dev.ostravel.marlowen');
mkdirSync(config, { recursive: true });
const SETTINGS = JSON.stringify({ extraZones: ['UTC', 'Asia/Kolkata'], hour12: false });
writeFileSync(join(config, 'settings.json'), SETTINGS);
process.on('exit', () => rmSync(home, { recursive: true, force: true }));

// Without a display, a session bus or a desktop: what a shell over SSH has.
const ENV = {
  PATH: process.env.PATH,
  HOME: home,
  TZ: ZONE,
  LANG: 'C.UTF-8',
  DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home, 'no-bus')}`,
};

/** Runs the command; gives its status, its output as bytes and its error text. */
function run(args, input = '', env = ENV) {
  return new Promise((resolve, reject) => {
    const child = spawn(PROGRAM, args, { env });
    const out = [];
    let err = '';
    child.stdout.on('data', (b) => out.push(b));
    child.stderr.on('data', (b) => (err += b));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, out: Buffer.concat(out), err }));
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });
}

/** The engine's script in Node, configured as the command configures it. */
function nodeEngine(options) {
  process.env.TZ = ZONE;
  const context = vm.createContext({});
  vm.runInContext(readFileSync(ENGINE, 'utf8'), context);
  const engine = context.marlowen;
  assert.equal(
    engine.configure(JSON.stringify({ settings: SETTINGS, language: '', ...options })),
    '',
  );
  return engine;
}

test('parse --json gives exactly what the engine gives in Node', async () => {
  const cases = [
    ['1730793600'],
    ['1730793600123'],
    ['1730793600123456789'],
    ['-1'],
    ['2024-11-05T09:00:00+01:00'],
    ['2024-11-05 09:00'],
    ['2024-11-05 09:00 IST'],
    ['2024-11-05 09:00 XYZT'],
    ['Tue, 05 Nov 2024 08:00:00 +0000'],
    ['05/Nov/2024:08:00:00 +0000'],
    ['2016-12-31T23:59:60Z'],
    ['2024年11月5日 16:00'],
    ['0190f5a3-1c9e-7a3b-8c2d-1234567890ab'],
    ['Nov  5 08:00:00 web-01 sshd[4121]: Accepted publickey'],
    ['took 1730793600 then 1730793700 and 2024-01-01T00:00:00Z'],
    ['05/11/2024 09:00'],
    ['05/11/2024 09:00', { dateOrder: 'dmy' }, ['--date-order', 'dmy']],
    ['1730793600', { unit: 'ms' }, ['--unit', 'ms']],
    ['nothing here'],
  ];
  for (const [text, options = {}, flags = []] of cases) {
    const engine = nodeEngine(options);
    const expected = engine.read(text, '1').split('\n')[1];
    const { status, out } = await run(['parse', '--json', ...flags, '--', text]);
    assert.deepEqual(JSON.parse(out.toString()), JSON.parse(expected), text);
    const verdict = engine.read(text, '1').split('\n')[0];
    assert.equal(status, verdict === 'confident' ? 0 : 1, text);
  }
});

test('parse prints the card: the zones of the settings, the formats, the readings, the notes', async () => {
  const { status, out, err } = await run(['parse', '1730793600']);
  assert.equal(status, 0, err);
  const text = out.toString();
  assert.match(text, /^Tuesday, November 5, 2024$/m);
  assert.match(text, /^09:00:00 {2}Berlin UTC\+1 {2}/m);
  assert.match(text, /^ {2}UTC +08:00:00 +UTC$/m);
  assert.match(text, /^ {2}Kolkata +13:30:00 +UTC\+5:30$/m);
  assert.match(text, /^ {2}ISO 8601 UTC +2024-11-05T08:00:00Z$/m);
  assert.match(text, /^ {2}RFC 2822 +Tue, 05 Nov 2024 09:00:00 \+0100$/m);
  assert.match(text, /^\* s +Unix seconds \(10 digits\) +2024-11-05 09:00:00 UTC\+1$/m);
  assert.match(text, /^ {2}ms +Unix milliseconds /m);

  // Another zone to show in; the home zone then follows among the others.
  const tokyo = (await run(['parse', '--zone', 'Asia/Tokyo', '1730793600'])).out.toString();
  assert.match(tokyo, /^17:00:00 {2}Tokyo /m);
  assert.match(tokyo, /^ {2}Berlin \(this computer\) +09:00:00/m);

  const ambiguous = await run(['parse', '2024-11-05 09:00 IST']);
  assert.match(ambiguous.out.toString(), /^! IST is ambiguous/m);
  const assumed = await run(['parse', '2024-11-05 09:00']);
  assert.match(assumed.out.toString(), /^No time zone in the text — read as Berlin$/m);
});

test('parse: exit statuses, texts from standard input, usage errors', async () => {
  const unsure = await run(['parse', '2024-11-05 09:00 XYZT']);
  assert.equal(unsure.status, 1);
  assert.match(unsure.err, /not confidently/);
  const none = await run(['parse', '1730793600', 'nothing here']);
  assert.equal(none.status, 1);
  assert.match(none.err, /nothing to convert in "nothing here"/);

  const piped = await run(['parse', '--json'], '1730793600\n\n2024-11-05T08:00:00Z\r\n');
  assert.equal(piped.status, 0, piped.err);
  const lines = piped.out.toString().trim().split('\n').map(JSON.parse);
  assert.deepEqual(
    lines.map((r) => r.candidates[r.primary].ns),
    ['1730793600000000000', '1730793600000000000'],
  );

  for (const args of [
    ['parse', '--bogus', '1'],
    ['parse', '--zone', 'Mars/Olympus', '1'],
    ['parse', '--unit', 'fortnights', '1'],
    ['parse', '--date-order', 'ydm', '1'],
    ['parse', '--zone'],
    ['annotate', '--format', 'fancy'],
    ['annotate', 'file.log'],
  ]) {
    const r = await run(args);
    assert.equal(r.status, 2, args.join(' '));
    assert.match(r.err, /Try 'marlowen (parse|annotate) --help'/);
  }
  const help = await run(['annotate', '--help']);
  assert.equal(help.status, 0);
  assert.match(help.out.toString(), /^Usage: marlowen annotate/);
});

test('annotate copies the log and writes each reading after its timestamp', async () => {
  const bad = Buffer.from([0xff, 0xfe, 0x80]);
  const log = Buffer.concat([
    Buffer.from('ts=1730793600 msg=ok\n'),
    Buffer.from('2024-11-05T09:00:00+01:00 GET /api 200\r\n'),
    Buffer.from('127.0.0.1 - - [05/Nov/2024:08:00:00 +0000] "GET / HTTP/1.1" 200\n'),
    Buffer.from('no time on this line, id 42\n'),
    bad,
    Buffer.from(' é😀 1730793600 '),
    bad,
    Buffer.from('\n'),
    Buffer.from('odd 2024-11-05 08:00:00 XYZT\n'),
    Buffer.from('last 1730793600'),
  ]);
  const r = await run(['annotate', '--zone', 'UTC'], log);
  assert.equal(r.status, 0, r.err);
  const at = ' \u27e82024-11-05 08:00:00 UTC\u27e9';
  const expected = Buffer.concat([
    Buffer.from(`ts=1730793600${at} msg=ok\n`),
    Buffer.from(`2024-11-05T09:00:00+01:00${at} GET /api 200\r\n`),
    Buffer.from(`127.0.0.1 - - [05/Nov/2024:08:00:00 +0000${at}] "GET / HTTP/1.1" 200\n`),
    Buffer.from('no time on this line, id 42\n'),
    bad,
    Buffer.from(` é😀 1730793600${at} `),
    bad,
    Buffer.from('\n'),
    // A zone it does not know: not trusted, left alone.
    Buffer.from('odd 2024-11-05 08:00:00 XYZT\n'),
    Buffer.from(`last 1730793600${at}`),
  ]);
  assert.equal(r.out.toString('latin1'), expected.toString('latin1'));

  const all = await run(['annotate', '--all', '--zone', 'UTC'], 'odd 2024-11-05 08:00:00 XYZT\n');
  // Read without the zone it could not take, on the home zone's clock.
  assert.equal(
    all.out.toString(),
    'odd 2024-11-05 08:00:00 \u27e82024-11-05 07:00:00 UTC\u27e9 XYZT\n',
  );
  const replaced = await run(['annotate', '--replace', '--format', 'iso'], 'at 1730793600 ok\n');
  assert.equal(replaced.out.toString(), 'at 2024-11-05T09:00:00+01:00 ok\n');
  const relative = await run(['annotate', '--format', 'relative'], 'at 1730793600\n');
  assert.match(relative.out.toString(), /^at 1730793600 \u27e8\d+ years? ago\u27e9\n$/);

  const empty = await run(['annotate'], '');
  assert.equal(empty.status, 0);
  assert.equal(empty.out.length, 0);
});

test('annotate passes a 1 MB line through, searching only its start', async () => {
  const filler = 'x'.repeat(1 << 20);
  const input = `1730793600 ${filler} 1730793600\nafter 1730793600\n`;
  const r = await run(['annotate', '--zone', 'UTC'], input);
  assert.equal(r.status, 0, r.err);
  const at = ' \u27e82024-11-05 08:00:00 UTC\u27e9';
  assert.equal(r.out.toString(), `1730793600${at} ${filler} 1730793600\nafter 1730793600${at}\n`);
});

test('annotate writes each line as it comes and ends quietly when the reader goes', async () => {
  const child = spawn(PROGRAM, ['annotate', '--zone', 'UTC'], { env: ENV });
  let err = '';
  child.stderr.on('data', (b) => (err += b));
  child.stdin.on('error', () => {});
  // A line, then nothing more for now: its reading must come out before the input ends.
  child.stdin.write('first 1730793600\n');
  const first = await new Promise((resolve) => child.stdout.once('data', resolve));
  assert.match(first.toString(), /^first 1730793600 \u27e8/);
  // The reader goes away; the writer keeps writing.
  child.stdout.destroy();
  const closed = new Promise((resolve) => child.on('close', resolve));
  const line = 'ts=1730793600 msg=ok\n'.repeat(4096);
  for (let i = 0; i < 64 && child.exitCode === null; i++) {
    child.stdin.write(line);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  child.stdin.end();
  assert.equal(await closed, 0);
  assert.equal(err, '');
});
