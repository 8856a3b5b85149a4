// The settings form: a pure view of the record it was last given. Every user change leaves as a
// patch through onChange; the form shows it only when the owner hands back the new record. Its
// markup is in settings-form-view.ts.
import { mountPicker } from './picker.ts';
import { settingsFormHtml, type OpenPicker } from './settings-form-view.ts';
import { withExtraZone, type Settings } from './settings-model.ts';

export interface SettingsFormOptions {
  settings: Settings;
  onChange: (patch: Partial<Settings>) => void;
  /** Whether the Appearance row is shown; it is unless an owner says otherwise. */
  appearance?: boolean;
}

export interface SettingsFormControl {
  update(record: Settings): void;
}

let forms = 0;

class SettingsForm implements SettingsFormControl {
  private readonly container: HTMLElement;
  private readonly onChange: (patch: Partial<Settings>) => void;
  private readonly appearance: boolean;
  private readonly uid = `ets${++forms}`;
  private settings: Settings;
  private open: OpenPicker;
  /** Where the keyboard goes after a render that removed the control holding it. */
  private refocus: string | undefined;

  constructor(container: HTMLElement, options: SettingsFormOptions) {
    this.container = container;
    this.onChange = options.onChange;
    this.appearance = options.appearance !== false;
    this.settings = options.settings;
    container.addEventListener('click', (e) => this.onClick(e));
    this.render();
  }

  update(record: Settings): void {
    this.settings = record;
    this.render();
  }

  /** The control holding the keyboard, as a selector that finds it again after a render. */
  private focused(): string | undefined {
    const el = document.activeElement;
    if (!(el instanceof HTMLElement) || !this.container.contains(el)) return undefined;
    const opener = el.getAttribute('data-open');
    if (opener !== null) return `[data-open="${opener}"]`;
    const val = el.getAttribute('data-val');
    const key = el.closest('[data-key]')?.getAttribute('data-key');
    if (val !== null && key) return `[data-key="${key}"] [data-val="${CSS.escape(val)}"]`;
    return undefined;
  }

  private render(): void {
    const keep = this.refocus ?? this.focused();
    this.refocus = undefined;
    this.container.innerHTML = settingsFormHtml({
      settings: this.settings,
      open: this.open,
      uid: this.uid,
      appearance: this.appearance,
    });
    const panel = this.container.querySelector<HTMLElement>('.et-set-picker');
    if (panel && this.open) this.mountPicker(panel, this.open);
    if (keep !== undefined) {
      // The add chip is gone once four zones are listed: the row's last chip takes the keyboard.
      const el =
        this.container.querySelector<HTMLElement>(keep) ??
        (keep === '[data-open="extra"]'
          ? this.container.querySelector<HTMLElement>('.et-chip:last-of-type button')
          : null);
      el?.focus({ preventScroll: true });
    }
  }

  private mountPicker(panel: HTMLElement, which: 'zone' | 'extra'): void {
    const closed = () => {
      this.open = undefined;
      this.refocus = `[data-open="${which}"]`;
    };
    mountPicker(panel, {
      current: which === 'zone' ? this.settings.zone : undefined,
      hour12: this.settings.hour12,
      auto: which === 'zone',
      onPick: (z: string) => {
        closed();
        if (which === 'zone') this.onChange({ zone: z });
        else if (z !== 'auto')
          this.onChange({ extraZones: withExtraZone(this.settings.extraZones, z) });
        this.render();
      },
      onCancel: () => {
        closed();
        this.render();
      },
    });
  }

  private onClick(e: Event): void {
    const btn = (e.target as Element | null)?.closest?.('button');
    if (!btn || !this.container.contains(btn)) return;
    const opener = btn.getAttribute('data-open');
    if (opener === 'zone' || opener === 'extra') {
      this.open = this.open === opener ? undefined : opener;
      this.render();
      return;
    }
    const remove = btn.getAttribute('data-remove');
    if (remove !== null) {
      this.refocus = '[data-open="extra"]';
      this.onChange({ extraZones: this.settings.extraZones.filter((z) => z !== remove) });
      return;
    }
    const group = btn.parentElement?.closest<HTMLElement>('.et-seg[data-key]');
    const val = btn.getAttribute('data-val');
    if (group && val !== null && group.contains(btn)) {
      const key = group.getAttribute('data-key') as keyof Settings;
      const value = key === 'hour12' ? val === 'true' : val;
      this.onChange({ [key]: value } as Partial<Settings>);
    }
  }
}

export function mountSettings(
  container: HTMLElement,
  options: SettingsFormOptions,
): SettingsFormControl {
  return new SettingsForm(container, options);
}
