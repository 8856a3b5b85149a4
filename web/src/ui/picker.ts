// The zone picker: a search field over the zone catalogue's ranked matches. It reports a pick or
// a cancel and never closes itself; its owner replaces it.
import {
  cityName,
  gmtLabel,
  inZone,
  localZone,
  offsetSeconds,
  searchZones,
  toMs,
  type Instant,
} from '../engine/index.ts';
import { esc } from './dom.ts';
import { ICONS } from './icons.ts';

export interface PickerOptions {
  /** The instant the rows show; the current time at mount when absent. */
  ns?: Instant;
  /** The zone marked as current. */
  current?: string | undefined;
  hour12?: boolean;
  /** Offer the "Auto" row (the computer's zone) on top of an empty search. */
  auto?: boolean;
  onPick: (zone: string) => void;
  onCancel?: () => void;
}

export interface PickerControl {
  focus(): void;
}

const PLACEHOLDER = 'City, zone, UTC+8, PST, 北京…';

/** "Nov 5, 16:00:00" → "Nov 5, 16:00"; "Nov 5, 4:00:00 PM" → "Nov 5, 4:00 PM". */
export function dropSeconds(text: string): string {
  return text.replace(/:\d{2}(?=\s|$)/, '');
}

let pickers = 0;

export function mountPicker(container: HTMLElement, options: PickerOptions): PickerControl {
  const at: Instant = options.ns ?? BigInt(Date.now()) * 1_000_000n;
  const ms = toMs(at);
  const hour12 = options.hour12 === true;
  const uid = `etp${++pickers}`;

  container.innerHTML =
    '<div class="et-picker">' +
    `<label class="et-picker-search">${ICONS.search}` +
    // A combobox over its list: the keyboard stays in the field while the arrow keys move the
    // active option, which assistive technology follows through aria-activedescendant.
    `<input class="et-picker-input" type="text" role="combobox" placeholder="${esc(PLACEHOLDER)}" ` +
    'aria-label="Search time zones" autocomplete="off" autocorrect="off" autocapitalize="off" ' +
    `spellcheck="false" aria-autocomplete="list" aria-expanded="true" aria-controls="${uid}"></label>` +
    `<div class="et-picker-list" id="${uid}" role="listbox" aria-label="Time zones"></div>` +
    '<div class="et-pz-empty" role="status"></div>' +
    '</div>';
  const input = container.querySelector<HTMLInputElement>('.et-picker-input')!;
  const list = container.querySelector<HTMLElement>('.et-picker-list')!;
  const empty = container.querySelector<HTMLElement>('.et-pz-empty')!;

  let zones: string[] = [];
  let active = 0;

  function zoneRow(z: string, i: number): string {
    const o = inZone(at, z, hour12);
    return row(i, z, cityName(z), z, dropSeconds(o.short), gmtLabel(offsetSeconds(ms, z)));
  }

  function autoRow(i: number): string {
    const lz = localZone();
    const o = inZone(at, lz, hour12);
    const time = o.time.slice(0, -3) + (hour12 && o.ampm ? ` ${o.ampm}` : '');
    return row(
      i,
      'auto',
      `Auto · ${cityName(lz)}`,
      "Follows this computer's time zone",
      time,
      o.gmt,
    );
  }

  function row(i: number, zone: string, l1: string, l2: string, time: string, off: string): string {
    const isActive = i === active;
    const isCurrent = options.current !== undefined && zone === options.current;
    return (
      `<button type="button" class="et-pz" role="option" tabindex="-1" id="${uid}-${i}" ` +
      `data-zone="${esc(zone)}" aria-selected="${isActive}" aria-current="${isCurrent}"` +
      `${isActive ? ' data-active' : ''}>` +
      `<span class="et-pz-l1"><span class="et-pz-city">${esc(l1)}</span>` +
      `<span class="et-pz-time">${esc(time)}</span></span>` +
      `<span class="et-pz-l2"><span class="et-pz-id">${esc(l2)}</span>` +
      `<span class="et-pz-off">${esc(off)}</span></span></button>`
    );
  }

  function search(): void {
    const q = input.value;
    zones = searchZones(q, ms);
    if (options.auto && q.trim() === '') {
      const lz = localZone();
      zones = ['auto', ...zones.filter((z) => z !== lz)];
    }
  }

  function paint(): void {
    active = Math.min(active, Math.max(0, zones.length - 1));
    if (zones.length === 0) {
      list.innerHTML = '';
      empty.textContent = `No time zone matches “${input.value}”.`;
      input.removeAttribute('aria-activedescendant');
      return;
    }
    empty.textContent = '';
    list.innerHTML = zones.map((z, i) => (z === 'auto' ? autoRow(i) : zoneRow(z, i))).join('');
    input.setAttribute('aria-activedescendant', `${uid}-${active}`);
  }

  // Scrolls the list, and only the list, as little as needed to show the active row.
  function revealActive(): void {
    const row = list.querySelector<HTMLElement>('[data-active]');
    if (!row) return;
    const l = list.getBoundingClientRect();
    const r = row.getBoundingClientRect();
    if (r.top < l.top) list.scrollTop -= l.top - r.top;
    else if (r.bottom > l.bottom) list.scrollTop += r.bottom - l.bottom;
  }

  input.addEventListener('input', () => {
    active = 0;
    search();
    paint();
    list.scrollTop = 0;
  });

  input.addEventListener('keydown', (ev) => {
    if (ev.isComposing) {
      // The key belongs to the input method: Enter commits the composition (北京 typed as
      // beijing) and Escape abandons it; neither is meant for the list or for the card.
      if (ev.key === 'Escape') ev.stopPropagation();
      return;
    }
    switch (ev.key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        ev.preventDefault();
        const n = zones.length;
        if (n > 0) active = (active + (ev.key === 'ArrowDown' ? 1 : n - 1)) % n;
        paint();
        revealActive();
        break;
      }
      case 'Enter': {
        ev.preventDefault();
        const z = zones[active];
        if (z !== undefined) options.onPick(z);
        break;
      }
      case 'Escape':
        // Stop here: the card and the window treat Escape on its way out as "close".
        ev.preventDefault();
        ev.stopPropagation();
        options.onCancel?.();
        break;
    }
  });

  list.addEventListener('click', (ev) => {
    const rowEl = (ev.target as Element | null)?.closest<HTMLElement>('.et-pz');
    const z = rowEl?.dataset['zone'];
    if (z !== undefined) options.onPick(z);
  });
  // Keep the focus in the field when a row is pressed (the scroll bar still works).
  list.addEventListener('mousedown', (ev) => {
    if ((ev.target as Element | null)?.closest('.et-pz')) ev.preventDefault();
  });

  search();
  paint();

  const focus = (): void => input.focus({ preventScroll: true });
  queueMicrotask(() => {
    if (input.isConnected) focus();
  });
  return { focus };
}
