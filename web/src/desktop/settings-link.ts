// A window's tie to the settings the host keeps: the record read once on start, a change made in
// this window saved, and a change made anywhere else (another window, a synchronisation) taken in,
// so that a change made here never reverts one made elsewhere.
import { invoke, listen } from './bridge.ts';
import {
  cleanSettings,
  recordToSave,
  type Settings,
  type SettingsPatch,
} from '../ui/settings-model.ts';

export interface SettingsLink {
  /** The cleaned record as it now stands. */
  readonly current: Settings;
  /** Takes a change made in this window and saves it. */
  change(patch: SettingsPatch): void;
  /**
   * Names the one function that follows the record: called with each new record, whether the
   * change was made here or elsewhere, never for the record the link started with.
   */
  follow(apply: (settings: Settings) => void): void;
}

/** Reads the record from the host; fails as get_settings fails. */
export async function linkSettings(): Promise<SettingsLink> {
  // The record as the host holds it, members this version does not know included: a save keeps
  // them, since a newer version on another computer may have written them.
  let stored: unknown = await invoke('get_settings');
  let current = cleanSettings(stored);
  let apply: (settings: Settings) => void = () => {};

  listen('settings', (e) => {
    stored = e.payload;
    current = cleanSettings(stored);
    apply(current);
  });

  return {
    get current() {
      return current;
    },
    change(patch) {
      current = cleanSettings({ ...current, ...patch });
      stored = recordToSave(stored, current);
      void invoke('set_settings', { value: stored });
      apply(current);
    },
    follow(fn) {
      apply = fn;
    },
  };
}
