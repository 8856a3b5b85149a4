// The zone catalogue and the search behind every zone picker: city names, extra search words,
// identifiers, the current abbreviation and the current offset, best 60 first.
import { canonicalZone, cityName, offsetSeconds, zoneAbbr, zoneCatalogue } from './zone.ts';

export const POPULAR: readonly string[] = Object.freeze([
  'UTC',
  'Asia/Shanghai',
  'Asia/Tokyo',
  'Asia/Singapore',
  'Asia/Kolkata',
  'Europe/London',
  'Europe/Berlin',
  'America/New_York',
  'America/Chicago',
  'America/Los_Angeles',
  'Australia/Sydney',
]);

/** Extra search words per zone, separated by single blanks. */
export const ALIASES: Readonly<Record<string, string>> = Object.freeze({
  'Asia/Shanghai':
    'beijing china prc cst shenzhen guangzhou hangzhou chengdu 北京 上海 中国 深圳 广州 杭州 成都 北京时间',
  'Asia/Hong_Kong': 'hk hkt 香港',
  'Asia/Taipei': 'taiwan 台北 台湾',
  'Asia/Tokyo': 'japan jst osaka 东京 日本',
  'Asia/Seoul': 'korea kst 首尔 韩国',
  'Asia/Singapore': 'sg sgt 新加坡',
  'Asia/Kolkata': 'india ist mumbai delhi bangalore bengaluru 印度',
  'Asia/Dubai': 'uae 迪拜',
  'Europe/London': 'uk britain england bst 伦敦 英国',
  'Europe/Paris': 'france cet cest 巴黎 法国',
  'Europe/Berlin': 'germany cet cest 柏林 德国',
  'Europe/Moscow': 'russia msk 莫斯科',
  'America/New_York': 'nyc eastern us east boston washington 纽约 美东',
  'America/Chicago': 'central us 芝加哥',
  'America/Denver': 'mountain us',
  'America/Los_Angeles':
    'la sf san francisco seattle california pacific silicon valley 洛杉矶 旧金山 美西',
  'America/Toronto': 'canada 多伦多',
  'America/Sao_Paulo': 'brazil 圣保罗',
  'Australia/Sydney': 'australia aest aedt 悉尼',
  UTC: 'gmt zulu z coordinated universal',
});

let catalogue: readonly string[] | undefined;

/** "UTC", then every zone the facility lists in its order; built once. */
export function allZones(): readonly string[] {
  if (!catalogue) {
    const listed = zoneCatalogue();
    catalogue = Object.freeze(
      listed.length > 0
        ? ['UTC', ...listed.filter((z) => z !== 'UTC' && z !== 'Etc/UTC')]
        : [...POPULAR],
    );
  }
  return catalogue;
}

const OFFSET = /^(?:utc|gmt)?([+\-\u2212])(\d{1,4}|\d{1,2}:\d{2})$/;

/**
 * The offset a query names (already lower case, whitespace removed), in seconds east, or
 * undefined. Digits split into hours and minutes the one way that fits: +530 is 5:30.
 */
export function queryOffset(query: string): number | undefined {
  if (query === 'utc' || query === 'gmt') return 0;
  const m = OFFSET.exec(query);
  if (!m) return undefined;
  const sign = m[1] === '+' ? 1 : -1;
  const body = m[2]!;
  let h: string;
  let mm = '0';
  if (body.includes(':')) [h, mm] = body.split(':') as [string, string];
  else if (body.length <= 2) h = body;
  else [h, mm] = [body.slice(0, body.length - 2), body.slice(-2)];
  return sign * (Number(h) * 3600 + Number(mm) * 60);
}

let words: Map<string, { text: string; list: string[] }> | undefined;

function searchWords(): Map<string, { text: string; list: string[] }> {
  if (!words) {
    words = new Map();
    for (const [key, text] of Object.entries(ALIASES)) {
      const z = canonicalZone(key);
      if (z !== undefined) words.set(z, { text, list: text.split(' ') });
    }
  }
  return words;
}

const WS = /[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]+/g;
const TRIM_EDGES =
  /^[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]+|[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]+$/g;

const collator = new Intl.Collator();

/** Zone identifiers matching the query, best first: popular zones when the query is blank. */
export function searchZones(query: string, at: number = Date.now(), limit = 60): string[] {
  const q = String(query ?? '')
    .replace(TRIM_EDGES, '')
    .toLowerCase();
  if (q === '') {
    const out: string[] = [];
    for (const z of POPULAR) {
      const c = canonicalZone(z);
      if (c !== undefined) out.push(c);
    }
    return out;
  }
  const off = queryOffset(q.replace(WS, ''));
  const aliases = searchWords();
  const letters = q.length <= 5 && /^[a-z]+$/.test(q);
  const popular = new Set(POPULAR);
  const scored: { z: string; score: number }[] = [];
  for (const z of allZones()) {
    const city = cityName(z).toLowerCase();
    const w = aliases.get(z);
    let score = 0;
    if (city === q) score = 100;
    else if (city.startsWith(q)) score = 80;
    else if (w?.list.includes(q)) score = 90;
    else if (w?.text.includes(q)) score = 60;
    else if (z.toLowerCase().includes(q)) score = 50;
    else if (letters && zoneAbbr(at, z)?.toLowerCase() === q) score = 70;
    else if (off !== undefined && offsetSeconds(at, z) === off) score = 40;
    if (score === 0) continue;
    if (popular.has(z)) score += 5;
    scored.push({ z, score });
  }
  scored.sort((a, b) => b.score - a.score || collator.compare(a.z, b.z));
  return scored.slice(0, Math.max(0, limit)).map((s) => s.z);
}
