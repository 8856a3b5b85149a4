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
