import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseZoneTail, type ZoneTail } from '../../../src/engine/zone-tail.ts';
import { canonicalZone } from '../../../src/engine/zone.ts';

const UTC = { zone: 'UTC' };

/** The tail with its empty fields left out, for compact expectations. */
function read(text: string, zone = 'UTC'): Partial<ZoneTail> | undefined {
  const t = parseZoneTail(text, { zone });
  if (!t) return undefined;
  const out: Partial<ZoneTail> = {};
  for (const k of ['offsetSec', 'iana', 'abbr', 'label'] as const) {
    if (t[k] !== undefined) (out as Record<string, unknown>)[k] = t[k];
  }
  if (t.notes.length) out.notes = t.notes;
  return out;
}

test('offset tokens', () => {
  const cases: [string, number, string][] = [
    ['Z', 0, 'UTC'],
    ['z', 0, 'UTC'],
    ['UTC', 0, 'UTC'],
    ['gmt', 0, 'GMT'],
    ['UT', 0, 'UT'],
    ['UTC+8', 28800, 'UTC+8'],
    ['utc + 8', 28800, 'UTC+8'],
    ['GMT+0800', 28800, 'GMT+0800'],
    ['GMT-3:30', -12600, 'GMT-3:30'],
    ['UTC\u221205:00', -18000, 'UTC\u221205:00'],
    ['+05:30', 19800, '+05:30'],
    ['+0530', 19800, '+0530'],
    ['-03', -10800, '-03'],
    ['\u221203:00', -10800, '\u221203:00'],
    ['+05:30:15', 19815, '+05:30:15'],
    ['-000130', -90, '-000130'],
  ];
  for (const [text, offsetSec, label] of cases) {
    assert.deepEqual(read(text), { offsetSec, label }, text);
  }
});

test('texts that are not zone designators', () => {
  for (const text of [
    'Zulu',
    '+5:30',
    '+05:3',
    'UTCX',
    'UTC+8x',
    'foo',
    '[Foo/Bar]',
    '[foo]',
    '(China Standard Time)',
    '()',
    'Europe/Nowhere',
    'XYZ',
    'EST5',
    '北京',
    'Z Z Z Z Z Z Z Z Z',
    '+0800 foo',
  ]) {
    assert.equal(parseZoneTail(text, UTC), undefined, text);
  }
});

test('an empty or blank tail leaves the date without a zone of its own', () => {
  assert.deepEqual(parseZoneTail('', UTC), { notes: [] });
  assert.deepEqual(parseZoneTail('  \u3000 ', UTC), { notes: [] });
});

test('zone names, brackets and annotations', () => {
  assert.deepEqual(read('[Europe/Paris]'), { iana: 'Europe/Paris' });
  assert.deepEqual(read('[!Europe/Paris]'), { iana: 'Europe/Paris' });
  assert.deepEqual(read('[europe/paris]'), { iana: 'Europe/Paris' });
  assert.deepEqual(read('Europe/Paris'), { iana: 'Europe/Paris' });
  assert.deepEqual(read('america/argentina/buenos_aires'), {
    iana: canonicalZone('America/Argentina/Buenos_Aires'),
  });
  assert.deepEqual(read('[u-ca=gregory]'), {});
  assert.deepEqual(read('[!u-ca=gregory][x-foo]'), {});
  assert.deepEqual(read('北京时间'), { iana: 'Asia/Shanghai' });
  assert.deepEqual(read('+09:00[Europe/Paris]'), {
    offsetSec: 32400,
    label: '+09:00',
    iana: 'Europe/Paris',
  });
  assert.deepEqual(read('Z[Europe/Paris][u-ca=iso8601]'), {
    offsetSec: 0,
    label: 'UTC',
    iana: 'Europe/Paris',
  });
});

test('abbreviations resolve through the table unless an offset or zone was given', () => {
  assert.deepEqual(read('PST'), { offsetSec: -28800, abbr: 'PST', label: 'PST' });
  assert.deepEqual(read('pst'), { offsetSec: -28800, abbr: 'PST', label: 'PST' });
  assert.deepEqual(read('ACST'), { offsetSec: 34200, abbr: 'ACST', label: 'ACST' });
  assert.deepEqual(read('NZDT'), { offsetSec: 46800, abbr: 'NZDT', label: 'NZDT' });
  assert.deepEqual(read('EST America/New_York'), { iana: 'America/New_York', abbr: 'EST' });
  assert.deepEqual(read('-0500 EST'), { offsetSec: -18000, label: '-0500', abbr: 'EST' });
  // a later offset replaces an earlier one
  assert.deepEqual(read('+01:00 +02:00'), { offsetSec: 7200, label: '+02:00' });
});

test('ambiguous abbreviations are read by the reading zone and say so', () => {
  const cases: [string, string, number, string][] = [
    ['CST', 'Asia/Shanghai', 28800, 'CST is ambiguous — read as China Standard Time (+08:00)'],
    ['CST', 'Asia/Taipei', 28800, 'CST is ambiguous — read as China Standard Time (+08:00)'],
    ['CST', 'UTC', -21600, 'CST is ambiguous — read as US Central Standard Time (-06:00)'],
    ['CST', 'Europe/Paris', -21600, 'CST is ambiguous — read as US Central Standard Time (-06:00)'],
    ['IST', 'Asia/Kolkata', 19800, 'IST is ambiguous — read as India Standard Time (+05:30)'],
    ['IST', 'Asia/Jerusalem', 7200, 'IST is ambiguous — read as Israel Standard Time (+02:00)'],
    ['IST', 'Europe/Dublin', 3600, 'IST is ambiguous — read as Irish Standard Time (+01:00)'],
    ['BST', 'Europe/London', 3600, 'BST is ambiguous — read as British Summer Time (+01:00)'],
    ['BST', 'Asia/Dhaka', 21600, 'BST is ambiguous — read as Bangladesh Standard Time (+06:00)'],
    [
      'AST',
      'America/Halifax',
      -14400,
      'AST is ambiguous — read as Atlantic Standard Time (-04:00)',
    ],
    ['AST', 'Asia/Riyadh', 10800, 'AST is ambiguous — read as Arabia Standard Time (+03:00)'],
  ];
  for (const [abbr, zone, offsetSec, note] of cases) {
    assert.deepEqual(
      read(abbr, zone),
      { offsetSec, abbr, label: abbr, notes: [note] },
      `${abbr} in ${zone}`,
    );
  }
});

test('parenthesised text fills what is missing or is passed over after an offset', () => {
  assert.deepEqual(read('GMT+0800 (China Standard Time)'), { offsetSec: 28800, label: 'GMT+0800' });
  assert.deepEqual(read('(PST)'), { offsetSec: -28800, abbr: 'PST', label: 'PST' });
  assert.deepEqual(read('(Europe/Paris)'), { iana: 'Europe/Paris' });
  assert.deepEqual(read('+01:00 (CET)'), { offsetSec: 3600, label: '+01:00', abbr: 'CET' });
  assert.deepEqual(read('[Europe/Paris] (whatever it is)'), { iana: 'Europe/Paris' });
  // the inner ambiguity note is not carried over
  assert.deepEqual(read('(CST)', 'Asia/Shanghai'), { offsetSec: 28800, abbr: 'CST', label: 'CST' });
});

test('at most eight tokens', () => {
  assert.ok(parseZoneTail('Z Z Z Z Z Z Z Z', UTC));
  assert.equal(parseZoneTail('Z Z Z Z Z Z Z Z Z', UTC), undefined);
});
