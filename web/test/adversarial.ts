// Hostile texts for the date and identifier readers: long runs of the pieces their patterns
// are made of, so that any pattern prone to runaway backtracking shows it. Shared by the
// property tests and the benchmarks.
import fc from 'fast-check';

export const PIECES: readonly string[] = [
  '0',
  '9',
  '12',
  '2024',
  '20241105',
  '2024-11-05',
  '2024-11-05T',
  '2024/11/',
  '05/11/',
  '08:00',
  '08:00:00',
  '8:',
  ':00',
  '.123456789',
  ',5',
  ' ',
  '  ',
  '\t',
  '\n',
  '\u3000',
  '\u00a0',
  ':',
  '::',
  '-',
  '/',
  '.',
  ',',
  '_',
  'T',
  't',
  'Z',
  'z',
  '+08:00',
  '+0800',
  '-05',
  '+',
  '\u2212',
  'UTC',
  'GMT+8',
  'utc + ',
  'ut',
  '(',
  ')',
  '(PST)',
  '()',
  '[',
  ']',
  '[Europe/Paris]',
  '[!',
  '[u-ca=gregory]',
  'Europe/Paris',
  'Europe/',
  'a/b/c/',
  'CST',
  'PST',
  'IST',
  'ABCDE',
  '北京时间',
  '年',
  '月',
  '日',
  '号',
  '点',
  '时',
  '分',
  '秒',
  '下午',
  '凌晨',
  '星期二',
  '周',
  'Nov',
  'November',
  'Sept',
  'nov.',
  'Tue',
  'Tue,',
  'Tuesday',
  '5th',
  'st',
  ' at ',
  '@',
  'am',
  'p.m.',
  'pm',
  'ObjectId(',
  '"',
  "'",
  '0192fb56-7400-7000-8000-',
  'c232ab00-9414-11ec-',
  '01JBXNCX',
  'ffffffff',
  'a',
  'now',
  '现在',
  '«',
  '»',
  '{',
  '}',
  '=',
  'ts=',
  '"ts": ',
];

const piece = fc.constantFrom(...PIECES);

/** Text of at most `limit` UTF-16 code units. */
export function adversarial(limit: number): fc.Arbitrary<string> {
  const cut = (s: string) => s.slice(0, limit);
  return fc.oneof(
    // a free mix of pieces
    fc.array(piece, { maxLength: Math.ceil(limit / 2) }).map((a) => cut(a.join(''))),
    // one short unit repeated to the limit behind a plausible start: the shape that
    // makes nested or adjacent repetitions try every split
    fc
      .record({
        head: fc.array(piece, { maxLength: 4 }),
        unit: fc.array(piece, { minLength: 1, maxLength: 3 }),
        tail: fc.array(piece, { maxLength: 2 }),
        fill: fc.double({ min: 0.5, max: 1, noNaN: true }),
      })
      .map(({ head, unit, tail, fill }) => {
        const h = head.join('');
        const u = unit.join('');
        const t = tail.join('');
        const n = Math.max(0, Math.floor(((limit - h.length - t.length) * fill) / u.length));
        return cut(h + u.repeat(n) + t);
      }),
    fc.string({ maxLength: limit }),
    fc.string({ unit: 'binary', maxLength: limit }),
  );
}

/** Fixed hand-made worst shapes, each filled to `limit`. */
export function handMade(limit: number): string[] {
  const fill = (head: string, unit: string, tail = '') =>
    (head + unit.repeat(Math.ceil(limit / unit.length))).slice(0, limit - tail.length) + tail;
  return [
    fill('', '1'),
    fill('', ' '),
    fill('2024-11-05', ' '),
    fill('2024-11-05 08:00', ' ', 'x'),
    fill('2024-11-05 08:00', ' \n'),
    fill('Nov 5', ' ', '!'),
    fill('Nov 5', ' ,', '!'),
    fill('Tue', ' ,', '!'),
    fill('5', ' -/', '!'),
    fill('5 Nov', ' -/,', '!'),
    fill('2024-11-05 ', 'Z ', '!'),
    fill('2024-11-05 ', '(', '!'),
    fill('2024-11-05 ', '[a-', '!'),
    fill('2024-11-05 ', 'a/', '!'),
    fill('2024-11-05 ', 'utc ', '!'),
    fill('2024年11月5日 ', '1 点 ', '!'),
    fill('', '1 点 '),
    fill('', '12:00', 'x'),
    fill('', '2024-11-05T08:00:00Z '),
    fill('', '1730793600 '),
    fill('', ':'),
    fill('', '0192fb56-'),
    fill('ObjectId(', ' ', '!'),
  ];
}

/** Pieces of the layouts that logs use, and of the lines around them. */
export const LOG_PIECES: readonly string[] = [
  '03-17',
  '10.30',
  '17/06/09',
  '081109',
  '203615',
  '20171224-',
  '0:0:0:237',
  '2005-06-03-',
  '15.42.50',
  '.675872',
  'I1105',
  'E',
  '16:00:00',
  '.123456',
  'T24:00',
  '\u2212',
  '\uff0d',
  '\uff0f',
  '半',
  '晚上12点',
  'UTC: ',
  'Jun 15',
  'Sun Dec 04',
  '[error]',
  'sshd[23416]:',
  'blk_-',
  '2285729896739318683',
  '1730793600',
  '-1730793600',
  'deadbeef-',
  'WIB',
  'XYZT',
  'America/Sao_Paul',
  '+05:75',
  'UTC+99',
  'PM',
  ' EST',
  '(CST)',
  'INFO',
  'GET /',
  ' ',
  '  ',
  '-',
  ':',
  '.',
];

const logPiece = fc.constantFrom(...LOG_PIECES, ...PIECES);

/** Log-shaped text of at most `limit` code units. */
export function adversarialLogs(limit: number): fc.Arbitrary<string> {
  return fc.oneof(
    fc.array(logPiece, { maxLength: Math.ceil(limit / 3) }).map((a) => a.join('').slice(0, limit)),
    fc
      .record({
        unit: fc.array(logPiece, { minLength: 1, maxLength: 4 }),
        fill: fc.double({ min: 0.5, max: 1, noNaN: true }),
      })
      .map(({ unit, fill }) => {
        const u = unit.join('');
        return u.repeat(Math.ceil((limit * fill) / u.length)).slice(0, limit);
      }),
  );
}

/** Hand-made worst shapes for the log layouts and the search, each filled to `limit`. */
export function handMadeLogs(limit: number): string[] {
  const fill = (unit: string, tail = '') =>
    unit.repeat(Math.ceil(limit / unit.length)).slice(0, limit - tail.length) + tail;
  return [
    fill('03-17 16:13:38.811 '),
    fill('081109 203615 '),
    fill('Jun 15 12:13:20 '),
    fill('Jun 15 12:13:20 combo '),
    fill('2024-11-05 08:00:00 UTC+8 '),
    fill('2024-11-05 08:00 X/Y '),
    fill('2024-11-05 08:00 (a) '),
    fill('blk_-2285729896739318683 '),
    fill('a-b-c-1730793600-'),
    fill('1730793600 '),
    fill('-1730793600 '),
    fill('17/06/09 20:10:40 '),
    fill('Tue Nov 5 08:00:00 '),
    fill('5 - - ', 'Nov'),
    fill('2024-11-05 08:00:00', 'x'),
    fill('Z'),
  ];
}
