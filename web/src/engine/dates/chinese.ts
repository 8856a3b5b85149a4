// Rewrites Chinese dates and times (年月日, 下午4点, 星期二) into the year-first layout, so
// that the ordinary readers take them. Text without any of the marker characters is untouched.
const MARKERS = /[年月日号时點点分秒午晨晚礼周星]/;
const DATE = /(\d{4})\s*年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*[日号]?/;
const WEEKDAY = /(?:星期|周|礼拜)[一二三四五六日天]/;
const PERIOD = /(凌晨|早上|上午|中午|下午|傍晚|晚上)/;
const HOUR_WORDS = /(\d{1,2})\s*[时點点]\s*(?:(\d{1,2})\s*分?)?\s*(?:(\d{1,2})\s*秒)?/;
const MINUTE_WORD = /(\d{1,2}):(\d{2})\s*分/;
const SECOND_WORD = /(\d{1,2}:\d{2}:\d{2})\s*秒/;
const FIRST_TIME = /(\d{1,2})(:\d{2}(?::\d{2}(?:[.,]\d+)?)?)/;

const two = (s: string) => s.padStart(2, '0');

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

export function fromChinese(text: string): string {
  if (!MARKERS.test(text)) return text;
  let t = text.replace(DATE, (_, y: string, mo: string, d: string) => `${y}-${mo}-${d} `);
  t = t.replace(WEEKDAY, ' ');
  const period = PERIOD.exec(t)?.[1];
  if (period !== undefined) t = t.replace(PERIOD, ' ');
  t = t.replace(HOUR_WORDS, (_, h: string, mi?: string, s?: string) =>
    s === undefined ? `${h}:${two(mi ?? '0')}` : `${h}:${two(mi ?? '0')}:${two(s)}`,
  );
  t = t.replace(MINUTE_WORD, '$1:$2').replace(SECOND_WORD, '$1');
  if (period !== undefined) {
    t = t.replace(
      FIRST_TIME,
      (_, h: string, rest: string) => `${adjustHour(Number(h), period)}${rest}`,
    );
  }
  return t.replace(/\s+/g, ' ').trim();
}
