import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULTS,
  cleanSettings,
  parseOptions,
  readsDifferently,
  recordToSave,
  resolveDateOrder,
  resolveZone,
  setLanguageSource,
} from '../../../src/ui/settings-model.ts';
import { localZone } from '../../../src/engine/index.ts';

const KEYS = [
  'zone',
  'extraZones',
  'hour12',
  'numberUnit',
  'dateOrder',
  'trigger',
  'theme',
  'moreFormats',
  'inBrowsers',
];

test('DEFAULTS is the frozen default record and cleaning never shares it', () => {
  assert.deepEqual(DEFAULTS, {
    zone: 'auto',
    extraZones: ['UTC'],
    hour12: false,
    numberUnit: 'auto',
    dateOrder: 'auto',
    trigger: 'button',
    theme: 'auto',
    moreFormats: false,
    inBrowsers: false,
  });
  assert.ok(Object.isFrozen(DEFAULTS) && Object.isFrozen(DEFAULTS.extraZones));
  assert.throws(() => {
    'use strict';
    (DEFAULTS as { zone: string }).zone = 'UTC';
  });
  const a = cleanSettings();
  a.extraZones.push('Asia/Tokyo');
  a.zone = 'Asia/Tokyo';
  assert.deepEqual(cleanSettings().extraZones, ['UTC']);
  assert.equal(cleanSettings().zone, 'auto');
});

test('nothing, null, a number, a text, a list and an empty object give the default record', () => {
  for (const v of [undefined, null, 42, 'zone', [], {}]) {
    const s = cleanSettings(v);
    assert.deepEqual(s, DEFAULTS, String(v));
    assert.deepEqual(Object.keys(s), KEYS);
  }
});

test('zone is canonicalised, and only the exact word auto means auto', () => {
  const cases: [unknown, string][] = [
    ['europe/paris', 'Europe/Paris'],
    ['Zulu', 'UTC'],
    ['Etc/UTC', 'UTC'],
    ['  Asia/Tokyo ', 'Asia/Tokyo'],
    ['Mars/Olympus_Mons', 'auto'],
    ['AUTO', 'auto'],
    ['auto', 'auto'],
    [7, 'auto'],
    [null, 'auto'],
    ['', 'auto'],
  ];
  for (const [zone, want] of cases) assert.equal(cleanSettings({ zone }).zone, want, String(zone));
});

test('extraZones: canonical, unknowns and repeats dropped, first four kept; non-lists give the default', () => {
  const s = cleanSettings({
    extraZones: [
      'UTC',
      'Etc/UTC',
      'Asia/Tokyo',
      'asia/tokyo',
      'Nowhere/Land',
      'auto',
      7,
      'Europe/London',
      'America/New_York',
      'Australia/Sydney',
    ],
  });
  assert.deepEqual(s.extraZones, ['UTC', 'Asia/Tokyo', 'Europe/London', 'America/New_York']);
  assert.deepEqual(cleanSettings({ extraZones: [] }).extraZones, []);
  assert.deepEqual(cleanSettings({ extraZones: 'UTC' }).extraZones, ['UTC']);
  assert.deepEqual(cleanSettings({ extraZones: { 0: 'Asia/Tokyo' } }).extraZones, ['UTC']);
  assert.deepEqual(cleanSettings({ extraZones: ['Asia/Tokyo'] }).extraZones, ['Asia/Tokyo']);
});

test('booleans and enumerations take only exact values, one key at a time', () => {
  const s = cleanSettings({
    hour12: 'true',
    moreFormats: 1,
    inBrowsers: true,
    numberUnit: 'MS',
    dateOrder: 'DMY',
    trigger: 'hover',
    theme: 'dark',
  });
  assert.equal(s.hour12, false);
  assert.equal(s.moreFormats, false);
  assert.equal(s.inBrowsers, true);
  assert.equal(s.numberUnit, 'auto');
  assert.equal(s.dateOrder, 'DMY');
  assert.equal(s.trigger, 'button');
  assert.equal(s.theme, 'dark');
  for (const unit of ['s', 'ms', 'us', 'ns'])
    assert.equal(cleanSettings({ numberUnit: unit }).numberUnit, unit);
  for (const t of ['instant', 'modifier']) assert.equal(cleanSettings({ trigger: t }).trigger, t);
  assert.equal(cleanSettings({ hour12: true }).hour12, true);
});

test('unknown keys are dropped, the key order is fixed and the input is left alone', () => {
  const input = { later: 1, theme: 'light', zone: 'asia/tokyo', extraZones: ['utc'] };
  const copy = structuredClone(input);
  const s = cleanSettings(input);
  assert.deepEqual(Object.keys(s), KEYS);
  assert.ok(!('later' in s));
  assert.deepEqual(input, copy);
  assert.notEqual(s.extraZones, input.extraZones);
  // a record that throws when read still cleans
  const hostile = new Proxy(
    {},
    {
      get: () => {
        throw new Error('no');
      },
    },
  );
  assert.deepEqual(cleanSettings(hostile), DEFAULTS);
});

test('resolveZone follows the computer for auto', () => {
  assert.equal(resolveZone(cleanSettings()), localZone());
  assert.equal(resolveZone(cleanSettings({ zone: 'Asia/Tokyo' })), 'Asia/Tokyo');
});

test('resolveDateOrder goes by the interface language for auto', () => {
  const auto = cleanSettings();
  for (const tag of ['en', 'EN-us', 'en-PH', 'en-CA'])
    assert.equal(resolveDateOrder(auto, tag), 'MDY', tag);
  for (const tag of ['en-GB', 'en-IN', 'fr-CA', 'zh-CN', 'de-DE', 'en-AU']) {
    assert.equal(resolveDateOrder(auto, tag), 'DMY', tag);
  }
  assert.equal(resolveDateOrder(cleanSettings({ dateOrder: 'DMY' }), 'en-US'), 'DMY');
  assert.equal(resolveDateOrder(cleanSettings({ dateOrder: 'MDY' }), 'en-GB'), 'MDY');
  // the injected source, and en-US when there is none
  const previous = setLanguageSource(() => 'en-GB');
  try {
    assert.equal(resolveDateOrder(auto), 'DMY');
    setLanguageSource(() => undefined);
    assert.equal(resolveDateOrder(auto), 'MDY');
    setLanguageSource(() => '');
    assert.equal(resolveDateOrder(auto), 'MDY');
  } finally {
    setLanguageSource(previous);
  }
});

test('parseOptions: source zone over home zone, stored unit, no clock', () => {
  const restore = setLanguageSource(() => 'de-DE');
  try {
    const dflt = cleanSettings();
    assert.deepEqual(parseOptions(dflt), {
      zone: localZone(),
      dateOrder: 'DMY',
      numberUnit: 'auto',
    });
    const s = cleanSettings({ zone: 'Europe/Paris', numberUnit: 'ms' });
    assert.deepEqual(parseOptions(s, 'Asia/Tokyo'), {
      zone: 'Asia/Tokyo',
      dateOrder: 'DMY',
      numberUnit: 'ms',
    });
    assert.equal(parseOptions(s).zone, 'Europe/Paris');
    assert.ok(!('now' in parseOptions(s)));
  } finally {
    setLanguageSource(restore);
  }
});

test('readsDifferently: only the settings the engine reads by make a text read again', () => {
  const base = cleanSettings({});
  const changes: [Partial<typeof base>, boolean][] = [
    [{ zone: 'Asia/Tokyo' }, true],
    [{ numberUnit: 'ms' }, true],
    [{ dateOrder: 'DMY' }, true],
    [{ hour12: true }, false],
    [{ extraZones: ['Asia/Tokyo'] }, false],
    [{ trigger: 'instant' }, false],
    [{ theme: 'dark' }, false],
    [{ moreFormats: true }, false],
    [{ inBrowsers: true }, false],
    [{}, false],
  ];
  for (const [patch, want] of changes) {
    const next = cleanSettings({ ...base, ...patch });
    assert.equal(readsDifferently(base, next), want, JSON.stringify(patch));
    assert.equal(readsDifferently(next, base), want, `back from ${JSON.stringify(patch)}`);
  }
});

test('recordToSave: the cleaned record over the members this version does not know', () => {
  const settings = cleanSettings({ zone: 'Europe/Paris' });
  const stored = JSON.parse(
    '{"zone":"bogus","hour12":"yes","futureKey":{"a":[1]},"__proto__":{"polluted":true}}',
  ) as unknown;
  const saved = recordToSave(stored, settings);
  // Known keys always come from the cleaned record, whatever the stored value held.
  for (const key of KEYS) {
    assert.deepEqual(saved[key], (settings as unknown as Record<string, unknown>)[key], key);
  }
  assert.deepEqual(saved['futureKey'], { a: [1] });
  // "__proto__" stays an ordinary member and reaches the host as one.
  assert.equal(Object.getPrototypeOf(saved), Object.prototype);
  assert.deepEqual(
    JSON.parse(JSON.stringify(saved)),
    JSON.parse(
      JSON.stringify({ ...settings, futureKey: { a: [1] } }).slice(0, -1) +
        ',"__proto__":{"polluted":true}}',
    ),
  );
  assert.equal(({} as Record<string, unknown>)['polluted'], undefined);
  // Values that are no object keep nothing but the record.
  for (const odd of [null, undefined, 42, 'x', [1, 2]]) {
    assert.deepEqual(recordToSave(odd, settings), { ...settings });
  }
});
