import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ALIASES,
  POPULAR,
  allZones,
  canonicalZone,
  cityName,
  offsetSeconds,
  queryOffset,
  searchZones,
} from '../../../src/engine/index.ts';

// 2024-11-05T08:00:00Z: New York on standard time, Sydney on daylight time.
const AT = Date.UTC(2024, 10, 5, 8);
const JULY = Date.UTC(2024, 6, 1, 12);
const canon = (z: string) => canonicalZone(z) ?? z;

test('the catalogue starts with UTC, holds no other UTC spelling and is built once', () => {
  const zones = allZones();
  assert.equal(zones[0], 'UTC');
  assert.ok(zones.length > 300);
  assert.ok(!zones.includes('Etc/UTC'));
  assert.equal(zones.filter((z) => z === 'UTC').length, 1);
  assert.equal(allZones(), zones);
  for (const z of POPULAR) assert.ok(zones.includes(canon(z)), z);
  assert.equal(Object.keys(ALIASES).length, 20);
  assert.ok(Object.isFrozen(POPULAR) && Object.isFrozen(ALIASES));
});

test('queryOffset reads signed hour and minute forms only', () => {
  const cases: [string, number | undefined][] = [
    ['utc', 0],
    ['gmt', 0],
    ['utc+8', 28800],
    ['+8', 28800],
    ['+08:00', 28800],
    ['+0800', 28800],
    ['gmt+8', 28800],
    ['utc+8:00', 28800],
    ['+530', 19800],
    ['+0530', 19800],
    ['+1230', 45000],
    ['\u22125', -18000],
    ['-5', -18000],
    ['-05:00', -18000],
    ['-0330', -12600],
    ['10', undefined],
    ['+', undefined],
    ['+12345', undefined],
    ['+8:0', undefined],
    ['utc8', undefined],
    ['est+5', undefined],
    ['+8h', undefined],
  ];
  for (const [q, want] of cases) assert.equal(queryOffset(q), want, q);
});

test('a blank query gives the popular zones in order', () => {
  const want = POPULAR.map(canon);
  assert.deepEqual(searchZones('', AT), want);
  assert.deepEqual(searchZones('  \u3000 ', AT), want);
  assert.equal(want.length, 11);
});

test('ranking follows the rule order, popular zones get 5 more', () => {
  const first = (q: string, at = AT) => searchZones(q, at)[0];
  assert.equal(first('tokyo'), 'Asia/Tokyo');
  assert.equal(first('Tokyo '), 'Asia/Tokyo');
  for (const q of ['beijing', '北京', '北京时间', 'cst'])
    assert.equal(first(q), 'Asia/Shanghai', q);
  assert.equal(first('jst'), 'Asia/Tokyo');
  assert.equal(first('new'), 'America/New_York');
  assert.equal(first('san francisco'), 'America/Los_Angeles');

  // z: UTC through its search word (90 + 5), then the cities that begin with z (80)
  const z = searchZones('z', AT);
  assert.equal(z[0], 'UTC');
  const zCities = z.slice(1).filter((id) => cityName(id).toLowerCase().startsWith('z'));
  assert.ok(zCities.length >= 2);
  assert.deepEqual(z.slice(1, 1 + zCities.length), zCities);

  // cst: Shanghai by word (95) before Chicago by abbreviation (70 + 5)
  const cst = searchZones('cst', AT);
  assert.ok(cst.indexOf('America/Chicago') > 0);

  // new: the cities beginning with new, New York first thanks to the popular bonus
  const news = searchZones('new', AT);
  assert.ok(news.every((id) => id.toLowerCase().includes('new')));
});

test('utc lists UTC first and then the zones at offset 0', () => {
  const r = searchZones('utc', AT);
  assert.equal(r[0], 'UTC');
  assert.ok(r.includes('Europe/London') && r.includes('Africa/Abidjan'));
  for (const id of r.slice(1)) assert.equal(offsetSeconds(AT, id), 0, id);
});

test('offset queries in every spelling find the zones at that offset', () => {
  const plus8 = searchZones('utc+8', AT);
  assert.deepEqual(plus8.slice(0, 2), ['Asia/Shanghai', 'Asia/Singapore']);
  for (const id of plus8) assert.equal(offsetSeconds(AT, id), 28800, id);
  for (const q of ['UTC + 8', '+8', '+08:00', '+0800', 'gmt+8', 'UTC+8:00']) {
    assert.deepEqual(searchZones(q, AT), plus8, q);
  }
  const minus5 = searchZones('\u22125', AT);
  assert.equal(minus5[0], 'America/New_York');
  assert.deepEqual(searchZones('-5', AT), minus5);
  assert.deepEqual(searchZones('-05:00', AT), minus5);
  assert.deepEqual(searchZones('10', AT), []);
});

test('an abbreviation matches only where the zone uses it at that instant', () => {
  assert.ok(searchZones('pst', AT).includes('America/Los_Angeles'));
  assert.ok(!searchZones('pst', JULY).includes('America/Los_Angeles'));
  assert.ok(searchZones('pdt', JULY).includes('America/Los_Angeles'));
  assert.ok(!searchZones('est', JULY).includes('America/New_York'));
});

test('no match gives nothing; many matches are cut to the limit in collation order', () => {
  assert.deepEqual(searchZones('xyzzy', AT), []);
  const a = searchZones('a', AT);
  assert.equal(a.length, 60);
  assert.equal(searchZones('a', AT, 5).length, 5);
  // the cities that begin with a (80) come first, in the collator's order among themselves
  const collator = new Intl.Collator();
  const n = a.findIndex((id) => !cityName(id).toLowerCase().startsWith('a'));
  assert.ok(n > 10, `${n} cities beginning with a`);
  assert.ok(a.slice(n).every((id) => !cityName(id).toLowerCase().startsWith('a')));
  for (let i = 1; i < n; i++) {
    assert.ok(collator.compare(a[i - 1]!, a[i]!) < 0, `${a[i - 1]} before ${a[i]}`);
  }
});

test('renamed cities are found and ranked under their current names', () => {
  assert.equal(searchZones('kolkata', AT)[0], 'Asia/Kolkata');
  assert.equal(searchZones('india', AT)[0], 'Asia/Kolkata');
  assert.equal(searchZones('kyiv', AT)[0], 'Europe/Kyiv');
  assert.ok(searchZones('', AT).includes('Asia/Kolkata'));
});
