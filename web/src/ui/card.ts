// The result card: runs the engine on a text and shows the instant, its other zones and its
// copyable forms, inside its own shadow root. It reports wishes through callbacks and keeps no
// persistence of its own.
import {
  localZone,
  parse,
  type Candidate,
  type Instant,
  type ParseResult,
} from '../engine/index.ts';
import { CARD_CSS } from './card-css.ts';
import {
  header,
  kindLine,
  nothingBody,
  pickerBody,
  resultBody,
  type CardMode,
  type PickerKind,
} from './card-view.ts';
import { actionTarget, copyText } from './dom.ts';
import { mountPicker } from './picker.ts';
import {
  cleanSettings,
  parseOptions,
  readsDifferently,
  resolveZone,
  type Settings,
  type SettingsPatch,
} from './settings-model.ts';
import { tokensCss } from './tokens.ts';
import { PICKER_CSS } from './ui-css.ts';

export interface CardOptions {
  settings: Settings;
  mode?: CardMode;
  onClose?: () => void;
  onSettings?: () => void;
  onSettingsChange?: (patch: SettingsPatch) => void;
  /** Level of the card's one heading (the instant on display): 1 where the card is the page. */
  headingLevel?: number;
}

export interface ShowOptions {
  /** Keep the source zone, display zone, chosen reading and open picker (a re-parse). */
  keep?: boolean;
  /** Show this instant as "now" instead of parsing the text. */
  now?: Instant;
}

const COPIED_MS = 1400;
/** How long the live region stays empty before a repeated announcement, so that it is news. */
const REANNOUNCE_MS = 150;

function defineElement(name: string): void {
  if (typeof customElements !== 'undefined' && !customElements.get(name)) {
    customElements.define(name, class extends HTMLElement {});
  }
}

let styleText: string | undefined;

export class Card {
  readonly host: HTMLElement;
  private readonly root: ShadowRoot;
  private readonly box: HTMLElement;
  /** Outlives every render: a live region only speaks when content changes inside it. */
  private readonly live: HTMLElement;
  private readonly level: number;
  private readonly mode: CardMode;
  private readonly onClose: (() => void) | undefined;
  private readonly onSettings: (() => void) | undefined;
  private readonly onSettingsChange: ((patch: SettingsPatch) => void) | undefined;

  private settings: Settings;
  private text: string | undefined;
  private shownNow: Instant | undefined;
  private result: ParseResult | undefined;
  private chosen = 0;
  private sourceZone: string | undefined;
  private displayZone: string | undefined;
  private picker: PickerKind | undefined;
  private copied: string | undefined;
  private copiedTimer: ReturnType<typeof setTimeout> | undefined;
  private values = new Map<string, string>();
  private refocus: string | undefined;
  /** The headline last put into the live region. */
  private told = '';
  private liveTimer: ReturnType<typeof setTimeout> | undefined;
  /** The instant on display, as `announce` says it. */
  headline = '';

  constructor(options: CardOptions) {
    this.settings = cleanSettings(options.settings);
    this.mode = options.mode === 'bare' ? 'bare' : 'float';
    this.level = options.headingLevel ?? 2;
    this.onClose = options.onClose;
    this.onSettings = options.onSettings;
    this.onSettingsChange = options.onSettingsChange;

    defineElement('marlowen-card');
    this.host = document.createElement('marlowen-card');
    this.host.setAttribute('data-mode', this.mode);
    this.root = this.host.attachShadow({ mode: 'open' });
    const style = document.createElement('style');
    style.textContent = styleText ??= tokensCss(':host') + CARD_CSS + PICKER_CSS;
    this.box = document.createElement('div');
    this.box.className = 'card';
    this.box.setAttribute('role', 'dialog');
    this.box.setAttribute('aria-label', 'Marlowen');
    this.live = document.createElement('div');
    this.live.className = 'sr';
    this.live.setAttribute('role', 'status');
    this.live.setAttribute('aria-live', 'polite');
    this.live.setAttribute('aria-atomic', 'true');
    this.root.append(style, this.box, this.live);
    this.root.addEventListener('click', (ev) => this.onClick(ev));
    this.root.addEventListener('keydown', (ev) => this.onKey(ev as KeyboardEvent));
    this.applyTheme();
  }

  /** The reading on display, or undefined. */
  get candidate(): Candidate | undefined {
    return this.result?.candidates[this.chosen];
  }

  show(text: string, options: ShowOptions = {}): ParseResult | undefined {
    if (!options.keep) {
      // A fresh show is a new appearance: replay the float card's entrance.
      if (this.mode === 'float') {
        this.box.dataset['enter'] = this.box.dataset['enter'] === 'b' ? 'a' : 'b';
      }
      this.sourceZone = undefined;
      this.displayZone = undefined;
      this.picker = undefined;
      this.chosen = -1;
    }
    this.text = String(text ?? '');
    this.shownNow = options.now;
    // The computer's zone is asked once per show (each answer costs a formatter).
    const here = localZone();
    if (options.now !== undefined) {
      this.result = {
        text: this.text,
        candidates: [
          {
            id: 'now',
            short: 'now',
            label: 'Now',
            ns: options.now,
            precision: 'ms',
            notes: [],
            confident: true,
          },
        ],
        primary: 0,
      };
    } else {
      this.result = parse(this.text, parseOptions(this.settings, this.sourceZone, here));
    }
    const r = this.result;
    if (r && (this.chosen < 0 || this.chosen >= r.candidates.length)) this.chosen = r.primary;
    this.draw(here);
    return this.result;
  }

  setSettings(record: Settings): void {
    const next = cleanSettings(record);
    const reread = readsDifferently(this.settings, next);
    this.settings = next;
    this.applyTheme();
    if (reread && this.text !== undefined) {
      this.show(this.text, {
        keep: true,
        ...(this.shownNow !== undefined ? { now: this.shownNow } : {}),
      });
    } else {
      this.render();
    }
  }

  applyTheme(): void {
    const t = this.settings.theme;
    if (t === 'light' || t === 'dark') this.host.setAttribute('data-theme', t);
    else this.host.removeAttribute('data-theme');
  }

  render(): void {
    this.draw(localZone());
  }

  /**
   * Says the headline again through the live region, also when it has not changed: for an owner
   * that has just made the card visible (a hidden region says nothing).
   */
  announce(): void {
    this.told = this.headline;
    this.say(this.headline, true);
  }

  /** Puts the keyboard on the first copy row, or on the first control when there is none. */
  focus(): void {
    const target =
      this.box.querySelector<HTMLElement>('[data-act="copy"]') ??
      this.box.querySelector<HTMLElement>('button, input');
    target?.focus({ preventScroll: true });
  }

  private say(text: string, again = false): void {
    if (this.liveTimer !== undefined) clearTimeout(this.liveTimer);
    this.liveTimer = undefined;
    if (!again) {
      this.live.textContent = text;
      return;
    }
    this.live.textContent = '';
    this.liveTimer = setTimeout(() => {
      this.liveTimer = undefined;
      this.live.textContent = text;
    }, REANNOUNCE_MS);
  }

  /** The live region follows the headline: it speaks only when the instant on display changed. */
  private follow(headline: string): void {
    this.headline = headline;
    if (headline === this.told) return;
    this.told = headline;
    this.say(headline);
  }

  private draw(here: string): void {
    if (this.text === undefined) {
      this.box.innerHTML = '';
      return;
    }
    const r = this.result;
    const heads = { mode: this.mode, settings: !!this.onSettings, close: !!this.onClose };
    if (!r) {
      this.box.innerHTML =
        header({ ...heads, source: this.text, kind: 'Not a time we recognise' }) +
        nothingBody(this.level);
      this.values = new Map();
      this.follow('Nothing to convert');
      return;
    }
    const c = r.candidates[this.chosen] ?? r.candidates[r.primary]!;
    const head =
      r.candidates[0]?.id === 'now'
        ? ''
        : header({
            ...heads,
            source: r.found ?? this.text,
            kind: kindLine(r, c),
            ...(this.picker ? {} : { tooltip: this.text }),
          });
    const home = resolveZone(this.settings, here);

    if (this.picker) {
      const kind = this.picker;
      this.box.innerHTML = head + pickerBody(kind, this.level);
      const current =
        kind === 'source'
          ? c.zone?.kind === 'assumed'
            ? c.zone.id
            : undefined
          : (this.displayZone ?? home);
      mountPicker(this.box.querySelector<HTMLElement>('.pk-host')!, {
        ns: c.ns,
        current,
        hour12: this.settings.hour12,
        onPick: (z) => this.pick(kind, z),
        onCancel: () => this.closePicker(),
      });
      return;
    }

    const view = resultBody({
      result: r,
      index: r.candidates.indexOf(c),
      settings: this.settings,
      home,
      here,
      displayZone: this.displayZone,
      canChange: !!this.onSettingsChange,
      copied: this.copied,
      level: this.level,
    });
    // A render replaces the focused control with its copy: the keyboard stays where it was.
    const had = this.root.activeElement;
    const again =
      had instanceof HTMLElement && this.box.contains(had) ? sameControl(had) : undefined;
    this.box.innerHTML = head + view.html;
    this.values = view.values;
    this.follow(view.headline);
    const want = this.refocus ? `[data-act="${this.refocus}"]` : again;
    this.refocus = undefined;
    if (want) this.box.querySelector<HTMLElement>(want)?.focus({ preventScroll: true });
  }

  private pick(kind: PickerKind, zone: string): void {
    this.closing(kind);
    this.picker = undefined;
    if (kind === 'source') {
      this.sourceZone = zone;
      if (this.text !== undefined) this.show(this.text, { keep: true });
    } else {
      const here = localZone();
      this.displayZone = zone === resolveZone(this.settings, here) ? undefined : zone;
      this.draw(here);
    }
  }

  private closePicker(): void {
    if (this.picker) this.closing(this.picker);
    this.picker = undefined;
    this.render();
  }

  /** When the picker had the keyboard, give it back to the control that opened the picker. */
  private closing(kind: PickerKind): void {
    if (this.box.contains(this.root.activeElement)) {
      this.refocus = kind === 'source' ? 'pick-source' : 'pick-display';
    }
  }

  private onKey(ev: KeyboardEvent): void {
    const el = actionTarget(ev, this.box);
    if (el?.dataset['act'] === 'cand' && this.stepReading(ev.key)) {
      ev.preventDefault();
      return;
    }
    if (ev.key !== 'Escape' || this.picker || !this.onClose) return;
    this.onClose();
  }

  /** Arrow keys in the "Read as" group move to the previous or next reading, round the ends. */
  private stepReading(key: string): boolean {
    const n = this.result?.candidates.length ?? 0;
    const step =
      key === 'ArrowRight' || key === 'ArrowDown'
        ? 1
        : key === 'ArrowLeft' || key === 'ArrowUp'
          ? n - 1
          : undefined;
    if (step === undefined || n < 2) return false;
    this.chosen = (this.chosen + step) % n;
    this.refocus = undefined;
    this.render();
    this.box.querySelector<HTMLElement>('[data-act="cand"][aria-checked="true"]')?.focus();
    return true;
  }

  private onClick(ev: Event): void {
    const el = actionTarget(ev, this.box);
    if (!el) return;
    switch (el.dataset['act']) {
      case 'close':
        this.onClose?.();
        break;
      case 'settings':
        this.onSettings?.();
        break;
      case 'cand': {
        const i = Number(el.dataset['i']);
        if (this.result && Number.isInteger(i) && i >= 0 && i < this.result.candidates.length) {
          this.chosen = i;
          this.render();
        }
        break;
      }
      case 'pick-display':
        this.picker = 'display';
        this.render();
        break;
      case 'pick-source':
        this.picker = 'source';
        this.render();
        break;
      case 'picker-cancel':
        this.closePicker();
        break;
      case 'zone': {
        const z = el.dataset['zone'];
        if (z === undefined) break;
        const here = localZone();
        this.displayZone = z === resolveZone(this.settings, here) ? undefined : z;
        this.draw(here);
        break;
      }
      case 'make-default': {
        const z = this.displayZone;
        if (z === undefined || !this.onSettingsChange) break;
        // Cleared before the call: an owner that answers at once with setSettings then renders
        // the new home zone without a stale display zone. No render here otherwise.
        this.displayZone = undefined;
        this.onSettingsChange({ zone: z });
        break;
      }
      case 'more':
        if (this.onSettingsChange) {
          this.onSettingsChange({ moreFormats: !this.settings.moreFormats });
        } else {
          this.settings = { ...this.settings, moreFormats: !this.settings.moreFormats };
          this.render();
        }
        break;
      case 'copy': {
        const id = el.dataset['id'];
        const value = id === undefined ? undefined : this.values.get(id);
        if (id !== undefined && value !== undefined) void this.copy(id, value);
        break;
      }
    }
  }

  private async copy(id: string, value: string): Promise<void> {
    if (!(await copyText(value))) return;
    const label = this.box.querySelector(`[data-act="copy"][data-id="${id}"] .cr-label`);
    this.say(`Copied ${label?.textContent ?? ''}`.trim(), true);
    this.copied = id;
    this.renderUnlessPicking();
    if (this.copiedTimer !== undefined) clearTimeout(this.copiedTimer);
    this.copiedTimer = setTimeout(() => {
      this.copiedTimer = undefined;
      this.copied = undefined;
      this.renderUnlessPicking();
    }, COPIED_MS);
  }

  /**
   * The copied mark only shows on the copy rows, which an open picker hides; rendering then
   * would only build the picker anew and throw away what the user is typing into its field.
   * Closing the picker renders the rows with the mark as it is by then.
   */
  private renderUnlessPicking(): void {
    if (!this.picker) this.render();
  }
}

/** A selector that finds a control again in the next render of the same card. */
function sameControl(el: HTMLElement): string | undefined {
  const act = el.dataset['act'];
  if (act === undefined) return undefined;
  for (const key of ['id', 'i', 'zone'] as const) {
    const v = el.dataset[key];
    if (v !== undefined) return `[data-act="${act}"][data-${key}="${CSS.escape(v)}"]`;
  }
  return `[data-act="${act}"]`;
}
