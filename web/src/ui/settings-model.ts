// The settings record: its keys and defaults, the cleaning every reader applies, and what the
// engine needs from it.
import { canonicalZone, localZone } from '../engine/index.ts';
import type { ParseOptions } from '../engine/index.ts';

export type NumberUnitSetting = 'auto' | 's' | 'ms' | 'us' | 'ns';
export type DateOrderSetting = 'auto' | 'MDY' | 'DMY';
export type Trigger = 'button' | 'instant' | 'modifier';
export type Theme = 'auto' | 'light' | 'dark';

export interface Settings {
  zone: string;
  extraZones: string[];
  hour12: boolean;
  numberUnit: NumberUnitSetting;
  dateOrder: DateOrderSetting;
  trigger: Trigger;
  theme: Theme;
  moreFormats: boolean;
  inBrowsers: boolean;
}

/** A change: only the keys that change. */
export type SettingsPatch = Partial<Settings>;

/** The default record; every record is built as a fresh copy of it. */
export const DEFAULTS: Readonly<Settings> = Object.freeze({
  zone: 'auto',
  extraZones: Object.freeze(['UTC']) as unknown as string[],
  hour12: false,
  numberUnit: 'auto',
  dateOrder: 'auto',
  trigger: 'button',
  theme: 'auto',
  moreFormats: false,
  inBrowsers: false,
});

/** How many zones "Also show" lists at the most. */
export const MAX_EXTRA_ZONES = 4;
const UNITS: readonly string[] = ['auto', 's', 'ms', 'us', 'ns'];
const ORDERS: readonly string[] = ['auto', 'MDY', 'DMY'];
const TRIGGERS: readonly string[] = ['instant', 'button', 'modifier'];
const THEMES: readonly string[] = ['auto', 'light', 'dark'];

function oneOf<T extends string>(value: unknown, allowed: readonly string[], dflt: T): T {
  return typeof value === 'string' && allowed.includes(value) ? (value as T) : dflt;
}

function bool(value: unknown, dflt: boolean): boolean {
  return typeof value === 'boolean' ? value : dflt;
}

/**
 * The record a window saves after a change: its cleaned record over the members of the stored
 * value that this version does not know. The record is synchronised between computers that may
 * run different versions, so a newer version's settings must survive a save made here.
 */
export function recordToSave(stored: unknown, settings: Settings): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (typeof stored === 'object' && stored !== null && !Array.isArray(stored)) {
    try {
      for (const [key, value] of Object.entries(stored)) {
        if (Object.hasOwn(DEFAULTS, key)) continue;
        // Defined, not assigned: a member named "__proto__" stays a member.
        Object.defineProperty(out, key, {
          value,
          enumerable: true,
          writable: true,
          configurable: true,
        });
      }
    } catch {
      // An odd value (a throwing getter, a proxy) keeps nothing of its own.
    }
  }
  for (const [key, value] of Object.entries(settings)) out[key] = value;
  return out;
}

/**
 * A complete, valid record from any value: each key is judged on its own and falls back to its
 * default; unknown keys are dropped. Never throws, never changes its input.
 */
export function cleanSettings(s?: unknown): Settings {
  const src: Record<string, unknown> =
    typeof s === 'object' && s !== null ? (s as Record<string, unknown>) : {};
  // Reading a member of an odd object (a getter that throws, a proxy) must not break cleaning.
  const get = (key: string): unknown => {
    try {
      return src[key];
    } catch {
      return undefined;
    }
  };

  const zoneIn = get('zone');
  const zone = zoneIn === 'auto' ? 'auto' : (canonicalZone(zoneIn) ?? DEFAULTS.zone);

  let extraZones = [...DEFAULTS.extraZones];
  const extraIn = get('extraZones');
  if (Array.isArray(extraIn)) {
    extraZones = [];
    for (const item of extraIn) {
      if (item === 'auto') continue;
      const z = canonicalZone(item);
      if (z === undefined || extraZones.includes(z)) continue;
      extraZones.push(z);
      if (extraZones.length === MAX_EXTRA_ZONES) break;
    }
  }

  return {
    zone,
    extraZones,
    hour12: bool(get('hour12'), DEFAULTS.hour12),
    numberUnit: oneOf(get('numberUnit'), UNITS, DEFAULTS.numberUnit),
    dateOrder: oneOf(get('dateOrder'), ORDERS, DEFAULTS.dateOrder),
    trigger: oneOf(get('trigger'), TRIGGERS, DEFAULTS.trigger),
    theme: oneOf(get('theme'), THEMES, DEFAULTS.theme),
    moreFormats: bool(get('moreFormats'), DEFAULTS.moreFormats),
    inBrowsers: bool(get('inBrowsers'), DEFAULTS.inBrowsers),
  };
}

/** The "Also show" list with `zone` added last (moved there if it was listed already). */
export function withExtraZone(zones: readonly string[], zone: string): string[] {
  return [...zones.filter((z) => z !== zone), zone].slice(0, MAX_EXTRA_ZONES);
}

/**
 * The home zone now: the computer's zone for "auto", evaluated at each use. A caller that has
 * just asked for the computer's zone may pass it as local (asking costs a formatter).
 */
export function resolveZone(s: Settings, local?: string): string {
  return s.zone === 'auto' ? (local ?? localZone()) : s.zone;
}

/** The web view's preferred language tag; tests replace it. */
let languageSource: () => string | undefined = () =>
  typeof navigator !== 'undefined' && typeof navigator.language === 'string'
    ? navigator.language
    : undefined;

/** Replaces where the preferred language comes from; gives back the previous source. */
export function setLanguageSource(source: () => string | undefined): () => string | undefined {
  const previous = languageSource;
  languageSource = source;
  return previous;
}

const MONTH_FIRST = new Set(['en', 'en-us', 'en-ph', 'en-ca']);

/** "MDY" or "DMY": the stored choice, or for "auto" what the interface language implies. */
export function resolveDateOrder(s: Settings, language?: string): 'MDY' | 'DMY' {
  if (s.dateOrder !== 'auto') return s.dateOrder;
  let tag = language;
  if (tag === undefined) {
    try {
      tag = languageSource();
    } catch {
      tag = undefined;
    }
  }
  if (!tag) tag = 'en-US';
  return MONTH_FIRST.has(tag.toLowerCase()) ? 'MDY' : 'DMY';
}

/**
 * Whether a text reads otherwise under `next` than under `prev`: the settings that `parseOptions`
 * passes to the engine (the home zone, the unit of bare numbers, the date order) differ.
 */
export function readsDifferently(prev: Settings, next: Settings): boolean {
  return (
    next.zone !== prev.zone ||
    next.numberUnit !== prev.numberUnit ||
    next.dateOrder !== prev.dateOrder
  );
}

/** The options for the engine's `parse`; the engine reads the clock itself. */
export function parseOptions(s: Settings, sourceZone?: string, local?: string): ParseOptions {
  return {
    zone: sourceZone ?? resolveZone(s, local),
    dateOrder: resolveDateOrder(s),
    numberUnit: s.numberUnit,
  };
}
