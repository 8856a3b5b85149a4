import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readIds } from '../../../src/engine/ids.ts';
import { iso, read } from './helpers.ts';
import type { ResolvedOptions } from '../../../src/engine/types.ts';

const OPTS: ResolvedOptions = { zone: 'UTC', dateOrder: 'MDY', numberUnit: 'auto', now: 0 };

test('identifiers give their creation time', () => {
  // id, short and label of each kind of identifier
  const OID = ['objectid', 'ObjectId', 'MongoDB ObjectId'] as const;
  const V7 = ['uuid', 'UUIDv7', 'UUID v7'] as const;
  const V1 = ['uuid', 'UUIDv1', 'UUID v1'] as const;
  const ULID = ['ulid', 'ULID', 'ULID'] as const;
  const cases: [string, readonly [string, string, string], string, string, boolean][] = [
    // text, kind, precision, instant, confident
    ['507f1f77bcf86cd799439011', OID, 's', '2012-10-17T21:13:27.000Z', true],
    ['ObjectId("507f1f77bcf86cd799439011")', OID, 's', '2012-10-17T21:13:27.000Z', true],
    ["objectid( '507F1F77BCF86CD799439011' )", OID, 's', '2012-10-17T21:13:27.000Z', true],
    ['OBJECTID(507f1f77bcf86cd799439011)', OID, 's', '2012-10-17T21:13:27.000Z', true],
    ['00000000bcf86cd799439011', OID, 's', '1970-01-01T00:00:00.000Z', false],
    ['ffffffffbcf86cd799439011', OID, 's', '2106-02-07T06:28:15.000Z', false],
    ['0192fb56-7400-7000-8000-000000000000', V7, 'ms', '2024-11-05T08:00:00.000Z', true],
    ['0192FB56-7400-7ABC-BFFF-FFFFFFFFFFFF', V7, 'ms', '2024-11-05T08:00:00.000Z', true],
    ['c232ab00-9414-11ec-b3c8-9f6bdeced846', V1, 'us', '2022-02-22T19:22:22.000Z', true],
    ['00000000-0000-1000-8000-000000000000', V1, 'us', '1582-10-15T00:00:00.000Z', false],
    ['01JBXNCX000000000000000000', ULID, 'ms', '2024-11-05T08:00:00.000Z', true],
    ['01jbxncx00zzzzzzzzzzzzzzzz', ULID, 'ms', '2024-11-05T08:00:00.000Z', true],
  ];
  for (const [text, [id, short, label], precision, at, confident] of cases) {
    const f = readIds(text, OPTS);
    assert.equal(f?.primary, 0, text);
    assert.equal(f?.candidates.length, 1, text);
    const c = f?.candidates[0];
    assert.deepEqual(
      [c?.id, c?.short, c?.label, c?.precision, iso(c), c?.confident, c?.detail, c?.zone, c?.notes],
      [id, short, label, precision, at, confident, 'creation time', undefined, []],
      text,
    );
  }
});

test('identifiers that carry no readable time', () => {
  for (const text of [
    '550e8400-e29b-41d4-a716-446655440000', // version 4
    '0192fb56-7400-7000-c000-000000000000', // variant outside RFC 4122
    '0192fb56-7400-7000-8000-00000000000', // short last group
    '0192fb5674007000800000000000000', // no dashes
    '507f1f77bcf86cd79943901', // 23 hex digits
    '507f1f77bcf86cd799439011g',
    'ObjectId("507f1f77bcf86cd799439011"',
    'ABCDEFGHJKMNPQRSTVWXYZABCD', // letters only
    '81JBXNCX000000000000000000', // first character above 7
    '01JBXNCX00000000000000000I', // I is not in the alphabet
    '01JBXNCX00000000000000000', // 25 characters
  ]) {
    assert.equal(readIds(text, OPTS), undefined, text);
  }
});

test('a version 4 UUID gives nothing at all; decimal ObjectIds are epoch numbers first', () => {
  assert.equal(read('550e8400-e29b-41d4-a716-446655440000'), undefined);
  assert.equal(read('507f1f77bcf86cd799439011')?.candidates[0]?.id, 'objectid');
  assert.equal(read('123456789012345678901234')?.candidates[0]?.id, 'objectid');
  const digits = read('000000001234567890123456');
  assert.equal(digits?.candidates[digits.primary]?.id, 'us');
});
