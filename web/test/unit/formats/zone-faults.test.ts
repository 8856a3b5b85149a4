// Zone designators that cannot be right: offsets out of range, and abbreviations that logs use
// beyond the ordinary table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseZoneTail } from '../../../src/engine/zone-tail.ts';
import { LOG_ABBR } from '../../../src/engine/abbr.ts';
import { formatOffset } from '../../../src/engine/zone.ts';

const UTC = { zone: 'UTC' };

test('offsets take hours up to 23 and minutes and seconds up to 59', () => {
  for (const text of [
    '+05:75',
    '+24:00',
    '-2400',
    '+05:30:60',
    'UTC+99',
    'GMT+12:60',
    'utc - 24',
  ]) {
    assert.equal(parseZoneTail(text, UTC), undefined, text);
  }
  for (const [text, sec] of [
    ['+23:59', 86340],
    ['-23:59:59', -86399],
    ['UTC+23', 82800],
    ['GMT-0:59', -3540],
  ] as const) {
    assert.equal(parseZoneTail(text, UTC)?.offsetSec, sec, text);
  }
});

test('designators that disagree are flagged, ones that agree or fill in are not', () => {
  const flagged: [string, number, string][] = [
    ['Z+05:00', 18000, 'The text gives two zones, UTC and +05:00 — used +05:00'],
    ['PST EST', -18000, 'The text gives two zones, PST and EST — used EST'],
    [
      'Europe/Paris Asia/Tokyo',
      NaN,
      'The text gives two zones, Europe/Paris and Asia/Tokyo — used Asia/Tokyo',
    ],
  ];
  for (const [text, sec, note] of flagged) {
    const t = parseZoneTail(text, UTC);
    assert.equal(t?.conflict, note, text);
    if (!Number.isNaN(sec)) assert.equal(t?.offsetSec, sec, text);
    // the note stays apart from the ambiguity note
    assert.deepEqual(t?.notes, [], text);
  }
  for (const text of [
    '+0000 UTC',
    '-0500 EST',
    'Z Z',
    '+01:00 (CET)',
    'GMT+0800 (CST)',
    'EST America/New_York',
  ]) {
    assert.equal(parseZoneTail(text, UTC)?.conflict, undefined, text);
  }
});

test('abbreviations common in logs are read in capitals, never as lower-case words', () => {
  const want: Record<string, string> = {
    WIB: '+07:00',
    WITA: '+08:00',
    WIT: '+09:00',
    PHT: '+08:00',
    ICT: '+07:00',
    PKT: '+05:00',
    MYT: '+08:00',
    NPT: '+05:45',
    SAST: '+02:00',
    EAT: '+03:00',
    WAT: '+01:00',
    CAT: '+02:00',
    ART: '-03:00',
    BRT: '-03:00',
    COT: '-05:00',
    PET: '-05:00',
  };
  assert.deepEqual(Object.keys(LOG_ABBR).sort(), Object.keys(want).sort());
  for (const [abbr, offset] of Object.entries(want)) {
    const t = parseZoneTail(abbr, { zone: 'Asia/Shanghai' });
    assert.deepEqual(
      [t?.abbr, t?.label, t && formatOffset(t.offsetSec ?? NaN), t?.notes],
      [abbr, abbr, offset, []],
      abbr,
    );
    assert.equal(parseZoneTail(abbr.toLowerCase(), UTC), undefined, abbr.toLowerCase());
  }
});
