// The product icon and the line icons. All markup here is fixed text; only the icon's id and
// size vary, and the id is escaped like any other attribute value.
import { GEAR_PATH, TILE_PATH } from './gen/icon-paths.ts';
import { esc } from './dom.ts';

type IconName = 'close' | 'gear' | 'chevron' | 'check' | 'warn' | 'back' | 'plus' | 'search';

function line(size: number, box: number, stroke: number, ends: string, body: string): string {
  return (
    `<svg class="et-ic" width="${size}" height="${size}" viewBox="0 0 ${box} ${box}" fill="none" ` +
    `stroke="currentColor" stroke-width="${stroke}" ${ends} aria-hidden="true" focusable="false">` +
    `${body}</svg>`
  );
}

const CAPS = 'stroke-linecap="round"';
const JOINS = 'stroke-linejoin="round"';
const ROUND = 'stroke-linecap="round" stroke-linejoin="round"';

/** Line icons drawn in the current text colour. */
export const ICONS: Readonly<Record<IconName, string>> = Object.freeze({
  close: line(14, 16, 1.7, CAPS, '<path d="M4 4L12 12M12 4L4 12"/>'),
  gear: line(16, 20, 1.5, JOINS, `<path d="${GEAR_PATH}"/>`),
  chevron: line(10, 10, 1.6, ROUND, '<path d="M2.5 3.8L5 6.3L7.5 3.8"/>'),
  check: line(12, 12, 1.8, ROUND, '<path d="M2.5 6.3L5 8.6L9.6 3.6"/>'),
  warn: line(
    13,
    16,
    1.6,
    ROUND,
    '<path d="M8 2.2L14.4 13.4L1.6 13.4Z"/><path d="M8 6.6L8 9.8"/><path d="M8 11.7L8 11.71"/>',
  ),
  back: line(14, 16, 1.7, ROUND, '<path d="M10 3L5 8L10 13"/>'),
  plus: line(12, 12, 1.7, CAPS, '<path d="M6 2L6 10M2 6L10 6"/>'),
  search: line(14, 16, 1.6, CAPS, '<circle cx="7" cy="7" r="4.8"/><path d="M10.6 10.6L14 14"/>'),
});

/**
 * The product icon: the orange superellipse tile, a white sheen over its top half, the clock face
 * and its two hands. Each use passes its own id so that two icons in one document never share
 * gradient identifiers.
 */
export function icon(size = 24, id = 'et'): string {
  const f = esc(`${id}-f`);
  const g = esc(`${id}-g`);
  const t = esc(`${id}-t`);
  return (
    `<svg class="et-logo" width="${size}" height="${size}" viewBox="0 0 24 24" aria-hidden="true" focusable="false">` +
    `<defs><linearGradient id="${f}" x1="0" y1="0" x2="0" y2="1">` +
    '<stop offset="0" stop-color="#FE8F5B"/><stop offset="1" stop-color="#A86100"/></linearGradient>' +
    `<linearGradient id="${g}" x1="0" y1="0" x2="0" y2="1">` +
    '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.24"/>' +
    '<stop offset="0.55" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>' +
    // The tile's 240 points are written once and drawn twice: filled, then with the sheen.
    `<path id="${t}" d="${TILE_PATH}"/></defs>` +
    `<use href="#${t}" fill="url(#${f})"/>` +
    `<use href="#${t}" fill="url(#${g})"/>` +
    '<circle cx="12" cy="12.2" r="7.9" fill="#FFFFFF"/>' +
    '<rect x="11.05" y="6.7" width="1.9" height="6.45" rx="0.95" fill="#B95E01"/>' +
    '<rect x="11.05" y="11.25" width="4.9" height="1.9" rx="0.95" fill="#B95E01"/>' +
    '</svg>'
  );
}
