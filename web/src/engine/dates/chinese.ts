// Rewrites Chinese dates and times (年月日, 下午4点, 星期二) into the year-first layout, so
// that the ordinary readers take them; Japanese (金曜日, 午後, 14時22分) and Korean (년 월 일,
// 오후, 시 분 초, (금), "2024. 3. 8.") share the layout and are read the same way. Text
// without any of the marker characters is untouched.
import { daysInMonth } from '../zone.ts';
import { expandYear, nextDate } from './fields.ts';

const MARKERS = /[年月日号时點点時分秒午晨晚礼周星년월일시분초오]/;
const DATE = /(\d{4})\s*[年년]\s*(\d{1,2})\s*[月월]\s*(\d{1,2})\s*[日号일]?/;
/** Korean writes the date with dots and blanks: 2024. 3. 8. */
const KOREAN_DOTS = /(\d{4})\. (\d{1,2})\. (\d{1,2})\./;
/** Its short style with a two-digit year, taken only before a time: 24. 3. 8. PM 2:22 */
const KOREAN_SHORT =
  /^(\d{2})\. (\d{1,2})\. (\d{1,2})\.(?=\s*(?:[AaPp][Mm]|오전|오후)?\s*\d{1,2}:\d{2})/;
/** Intl's Chinese long style puts the offset between the date and the time. */
const ZONE_BEFORE_TIME =
  /(\d{4}-\d{1,2}-\d{1,2})\s+((?:GMT|UTC)[+\-\u2212]\d{1,2}(?::?\d{2})?)\s+(\d{1,2}:\d{2}(?::\d{2})?)/;
/** Korean puts AM or PM before the time. */
const PERIOD_FIRST = /\b([AaPp][Mm])\s+(\d{1,2}:\d{2}(?::\d{2})?)/;
const WEEKDAY =
  /(?:星期|周|礼拜)[一二三四五六日天]|[月火水木金土日]曜日|\(?[월화수목금토일]\)|[월화수목금토일]요일/;
const PERIOD = /(凌晨|早上|上午|中午|下午|傍晚|晚上|午前|午後|오전|오후)/;
/** Japanese and Korean periods of day, as the Chinese words of the same meaning. */
const SAME_PERIOD: Readonly<Record<string, string>> = {
  午前: '上午',
  午後: '下午',
  오전: '上午',
  오후: '下午',
};
// 半 after the hour word is half past.
const HOUR_WORDS =
  /(\d{1,2})\s*[时點点時시]\s*(?:(\d{1,2})\s*[分분]?|(半))?\s*(?:(\d{1,2})\s*[秒초])?/;
const MINUTE_WORD = /(\d{1,2}):(\d{2})\s*[分분]/;
const SECOND_WORD = /(\d{1,2}:\d{2}:\d{2})\s*[秒초]/;
const FIRST_TIME = /(\d{1,2})(:\d{2}(?::\d{2}(?:[.,]\d+)?)?)/;

const ISO_DATE = /(\d{4})-(\d{1,2})-(\d{1,2})(?!\d)/;

const two = (s: string) => s.padStart(2, '0');

/**
 * The text with the first match of the pattern replaced by what `make` writes for it. The
 * same as replace with a non-global pattern, without the several microseconds that replace
 * costs in V8 even where nothing matches.
 */
function replaceFirst(text: string, pattern: RegExp, make: (m: RegExpExecArray) => string): string {
  const m = pattern.exec(text);
  return m ? text.slice(0, m.index) + make(m) + text.slice(m.index + m[0].length) : text;
}

/** The date written after the one in the text (left alone when it is no date at all). */
function nextDay(t: string): string {
  return replaceFirst(t, ISO_DATE, (m) => {
    const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return m[0];
    return nextDate(year, month, day).join('-');
  });
}

/** The hour on the 24-hour clock once the period of day is known. */
function adjustHour(hour: number, period: string): number {
  switch (period) {
    case '下午':
    case '傍晚':
    case '晚上':
      return hour < 12 ? hour + 12 : hour;
    case '中午':
      return hour < 11 ? hour + 12 : hour;
    default:
      return hour === 12 ? 0 : hour;
  }
}

/** Beijing time named before the date: its place is after the time, where zones are read. */
const ZONE_FIRST = /^北京时间\s*(.+)$/;

export function fromChinese(text: string): string {
  const dots = text.includes('. ') && (KOREAN_DOTS.test(text) || KOREAN_SHORT.test(text));
  if (!MARKERS.test(text) && !dots) return text;
  const first = ZONE_FIRST.exec(text);
  let t = replaceFirst(
    first ? `${first[1]} 北京时间` : text,
    DATE,
    (m) => `${m[1]}-${m[2]}-${m[3]} `,
  );
  t = replaceFirst(t, KOREAN_DOTS, (m) => `${m[1]}-${m[2]}-${m[3]} `);
  t = replaceFirst(t, KOREAN_SHORT, (m) => `${expandYear(m[1]!)}-${m[2]}-${m[3]} `);
  t = replaceFirst(t, WEEKDAY, () => ' ');
  const said = PERIOD.exec(t);
  const word = said?.[1];
  const period = word === undefined ? undefined : (SAME_PERIOD[word] ?? word);
  if (said) t = t.slice(0, said.index) + ' ' + t.slice(said.index + said[0].length);
  t = replaceFirst(t, HOUR_WORDS, (m) => {
    const minutes = m[3] === undefined ? two(m[2] ?? '0') : '30';
    return m[4] === undefined ? `${m[1]}:${minutes}` : `${m[1]}:${minutes}:${two(m[4])}`;
  });
  t = replaceFirst(t, MINUTE_WORD, (m) => `${m[1]}:${m[2]}`);
  t = replaceFirst(t, SECOND_WORD, (m) => m[1]!);
  t = replaceFirst(t, PERIOD_FIRST, (m) => `${m[2]} ${m[1]}`);
  t = replaceFirst(t, ZONE_BEFORE_TIME, (m) => `${m[1]} ${m[3]} ${m[2]}`);
  if (period !== undefined) {
    // 晚上12点 is the midnight that ends the evening: hour 0 of the next day, not noon.
    let midnight = false;
    t = replaceFirst(t, FIRST_TIME, (m) => {
      midnight = period === '晚上' && Number(m[1]) === 12;
      return `${midnight ? 0 : adjustHour(Number(m[1]), period)}${m[2]}`;
    });
    if (midnight) t = nextDay(t);
  }
  return t.replace(/\s+/g, ' ').trim();
}
