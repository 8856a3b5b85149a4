// The settings form: a pure view of the record it was last given. Every user change leaves as a
// patch through onChange; the form shows it only when the owner hands back the new record.
import { cityName, gmtLabel, localZone, offsetSeconds } from '../engine/index.ts';
import { mountPicker } from './picker.ts';
import { resolveDateOrder, type Settings } from './settings-model.ts';
import { esc } from './dom.ts';
import { ICONS } from './icons.ts';

export interface SettingsFormOptions {
  settings: Settings;
  onChange: (patch: Partial<Settings>) => void;
  /** Whether the Appearance row is shown; it is unless an owner says otherwise. */
  appearance?: boolean;
}

export interface SettingsFormControl {
  update(record: Settings): void;
}

type Open = 'zone' | 'extra' | undefined;

const MAX_EXTRA = 4;

function isMacPlatform(): boolean {
  const p = navigator.platform || navigator.userAgent || '';
  return /Mac|iPhone|iPad/.test(p);
}

export function platformTexts(): { shortcut: string; modifier: string } {
  return isMacPlatform()
    ? { shortcut: '⌥⇧E', modifier: '⌥' }
    : { shortcut: 'Alt+Shift+E', modifier: 'Alt' };
}

function zoneLabel(zone: string): string {
  const z = zone === 'auto' ? localZone() : zone;
  const city = zone === 'auto' ? `Auto · ${cityName(z)}` : cityName(z);
  return `${esc(city)} <span class="et-muted">${esc(gmtLabel(offsetSeconds(Date.now(), z)))}</span>`;
}

function row(
  label: string,
  explain: string | undefined,
  control: string,
  col = false,
  id?: string,
): string {
  const cls = col ? 'et-set-row et-set-col' : 'et-set-row';
  const small = explain === undefined ? '' : `<small>${explain}</small>`;
  const named = id === undefined ? '' : ` id="${id}"`;
  return `<div class="${cls}"><div class="et-set-label"><span${named}>${esc(label)}</span>${small}</div>${control}</div>`;
}

let forms = 0;

function seg(key: keyof Settings, label: string, value: unknown, opts: [string, string][]): string {
  const buttons = opts
    .map(
      ([val, text]) =>
        `<button type="button" data-val="${esc(val)}" aria-pressed="${String(value) === val}">${esc(text)}</button>`,
    )
    .join('');
  return `<div class="et-seg" role="group" aria-label="${esc(label)}" data-key="${esc(key)}">${buttons}</div>`;
}

export function mountSettings(
  container: HTMLElement,
  options: SettingsFormOptions,
): SettingsFormControl {
  let s = options.settings;
  let open: Open;
  // Where the keyboard goes after a render that removed the control holding it.
  let refocus: string | undefined;
  const showAppearance = options.appearance !== false;
  const uid = `ets${++forms}`;

  /** The control holding the keyboard, as a selector that finds it again after a render. */
  const focused = (): string | undefined => {
    const el = document.activeElement;
    if (!(el instanceof HTMLElement) || !container.contains(el)) return undefined;
    const opener = el.getAttribute('data-open');
    if (opener !== null) return `[data-open="${opener}"]`;
    const val = el.getAttribute('data-val');
    const key = el.closest('[data-key]')?.getAttribute('data-key');
    if (val !== null && key) return `[data-key="${key}"] [data-val="${CSS.escape(val)}"]`;
    return undefined;
  };

  const render = () => {
    const keep = refocus ?? focused();
    refocus = undefined;
    const { shortcut, modifier } = platformTexts();
    const order = resolveDateOrder({ ...s, dateOrder: 'auto' }) === 'MDY' ? 'Apr 5' : '4 May';
    const chips = s.extraZones
      .map(
        (z) =>
          `<span class="et-chip" data-zone="${esc(z)}">${esc(cityName(z))}` +
          `<button type="button" data-remove="${esc(z)}" aria-label="Remove ${esc(z)}" title="Remove ${esc(z)}">${ICONS.close}</button></span>`,
      )
      .join('');
    const add =
      s.extraZones.length < MAX_EXTRA
        ? `<button type="button" class="et-chip et-chip-add" data-open="extra" aria-expanded="${open === 'extra'}" aria-label="Add a time zone to also show">${ICONS.plus}Add</button>`
        : '';
    const picker = (which: Open) =>
      open === which ? `<div class="et-set-picker" data-picker="${which}"></div>` : '';

    container.innerHTML =
      `<div class="et-set">` +
      `<section class="et-set-group"><h2>Time zone</h2>` +
      row(
        'Default time zone',
        'Times without a zone are read in it, and results are shown in it.',
        // Named by its row and its value: "Default time zone Auto · Berlin UTC+1".
        `<button type="button" class="et-select" id="${uid}-zone" data-open="zone" aria-expanded="${open === 'zone'}" ` +
          `aria-labelledby="${uid}-zone-label ${uid}-zone">${zoneLabel(s.zone)}${ICONS.chevron}</button>`,
        false,
        `${uid}-zone-label`,
      ) +
      picker('zone') +
      row(
        'Also show',
        'Up to four more zones under every result.',
        `<div class="et-chips">${chips}${add}</div>`,
      ) +
      picker('extra') +
      `</section>` +
      `<section class="et-set-group"><h2>Reading</h2>` +
      row(
        'Bare numbers',
        'Auto goes by length: 10 digits = seconds, 13 = ms, 16 = µs, 19 = ns.',
        seg('numberUnit', 'Bare numbers', s.numberUnit, [
          ['auto', 'Auto'],
          ['s', 's'],
          ['ms', 'ms'],
          ['us', 'µs'],
          ['ns', 'ns'],
        ]),
      ) +
      row(
        '04/05/2024 means',
        esc(
          `Only when both numbers could be the month. Auto follows your browser language (${order}).`,
        ),
        seg('dateOrder', '04/05/2024 means', s.dateOrder, [
          ['auto', 'Auto'],
          ['MDY', 'Apr 5'],
          ['DMY', '4 May'],
        ]),
      ) +
      row(
        'Clock',
        undefined,
        seg('hour12', 'Clock', s.hour12, [
          ['false', '24-hour'],
          ['true', '12-hour'],
        ]),
      ) +
      `</section>` +
      `<section class="et-set-group"><h2>Pop-up</h2>` +
      row(
        'When you select a time',
        esc(
          `Shortcut ${shortcut} and the right-click menu always work, even for numbers we're unsure about.`,
        ),
        seg('trigger', 'When you select a time', s.trigger, [
          ['button', 'Show a button'],
          ['instant', 'Show the card'],
          ['modifier', `Only with ${modifier} held`],
        ]),
        true,
      ) +
      (showAppearance
        ? row(
            'Appearance',
            undefined,
            seg('theme', 'Appearance', s.theme, [
              ['auto', 'Auto'],
              ['light', 'Light'],
              ['dark', 'Dark'],
            ]),
          )
        : '') +
      `</section>` +
      `</div>`;

    const panel = container.querySelector<HTMLElement>('.et-set-picker');
    if (panel && open) {
      const which = open;
      mountPicker(panel, {
        current: which === 'zone' ? s.zone : undefined,
        hour12: s.hour12,
        auto: which === 'zone',
        onPick: (z: string) => {
          open = undefined;
          refocus = `[data-open="${which}"]`;
          if (which === 'zone') options.onChange({ zone: z });
          else if (z !== 'auto') {
            options.onChange({
              extraZones: [...s.extraZones.filter((x) => x !== z), z].slice(0, MAX_EXTRA),
            });
          }
          render();
        },
        onCancel: () => {
          open = undefined;
          refocus = `[data-open="${which}"]`;
          render();
        },
      });
    }
    if (keep !== undefined) {
      // The add chip is gone once four zones are listed: the row's last chip takes the keyboard.
      const el =
        container.querySelector<HTMLElement>(keep) ??
        (keep === '[data-open="extra"]'
          ? container.querySelector<HTMLElement>('.et-chip:last-of-type button')
          : null);
      el?.focus({ preventScroll: true });
    }
  };

  container.addEventListener('click', (e) => {
    const btn = (e.target as Element | null)?.closest?.('button');
    if (!btn || !container.contains(btn)) return;
    const opener = btn.getAttribute('data-open');
    if (opener === 'zone' || opener === 'extra') {
      open = open === opener ? undefined : opener;
      render();
      return;
    }
    const remove = btn.getAttribute('data-remove');
    if (remove !== null) {
      refocus = '[data-open="extra"]';
      options.onChange({ extraZones: s.extraZones.filter((z) => z !== remove) });
      return;
    }
    const group = btn.parentElement?.closest<HTMLElement>('.et-seg[data-key]');
    const val = btn.getAttribute('data-val');
    if (group && val !== null && group.contains(btn)) {
      const key = group.getAttribute('data-key') as keyof Settings;
      const value = key === 'hour12' ? val === 'true' : val;
      options.onChange({ [key]: value } as Partial<Settings>);
    }
  });

  render();
  return {
    update(record: Settings) {
      s = record;
      render();
    },
  };
}
