// What the command line hands the engine: the user's stored settings, cleaned as every window
// cleans them, with the command's own choices over them.
import { canonicalZone, type ParseOptions } from '../engine/index.ts';
import {
  cleanSettings,
  parseOptions,
  resolveZone,
  setLanguageSource,
  type Settings,
} from '../ui/settings-model.ts';

/** The command's options as the host passes them, all as text. */
export interface TerminalRequest {
  /** settings.json as stored, or empty when there is none. */
  settings?: string;
  /** The language of the user's locale as a BCP 47 tag ("en-GB"), for the date order "auto". */
  language?: string;
  zone?: string;
  unit?: string;
  dateOrder?: string;
  format?: string;
  replace?: boolean;
  all?: boolean;
}

export interface Resolved {
  settings: Settings;
  home: string;
  /** The zone readings are shown in: --zone, else home. */
  show: string;
  parse: ParseOptions;
}

function storedSettings(text: string | undefined): unknown {
  if (!text) return {};
  try {
    return JSON.parse(text);
  } catch {
    return {}; // a damaged file reads as the defaults, as the windows read it
  }
}

/** The settings and options of one command, or a usage error's text. */
export function resolveRequest(r: TerminalRequest): Resolved | string {
  const settings = cleanSettings(storedSettings(r.settings));
  if (r.unit !== undefined) {
    if (!['auto', 's', 'ms', 'us', 'ns'].includes(r.unit)) return `unknown unit "${r.unit}"`;
    settings.numberUnit = r.unit as Settings['numberUnit'];
  }
  if (r.dateOrder !== undefined) {
    const order = r.dateOrder.toUpperCase();
    if (!['AUTO', 'MDY', 'DMY'].includes(order)) return `unknown date order "${r.dateOrder}"`;
    settings.dateOrder = order === 'AUTO' ? 'auto' : (order as Settings['dateOrder']);
  }
  let show: string | undefined;
  if (r.zone !== undefined) {
    show = canonicalZone(r.zone);
    if (show === undefined) return `unknown time zone "${r.zone}"`;
  }
  const language = r.language;
  setLanguageSource(() => language || undefined);
  const home = resolveZone(settings);
  return { settings, home, show: show ?? home, parse: parseOptions(settings, undefined, home) };
}
