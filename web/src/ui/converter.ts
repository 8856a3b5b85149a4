// The popup's content: a live Unix clock, a field that converts whatever is typed or pasted, and
// the settings view. It talks to no host command itself; its owner passes in every action. Its
// markup is in converter-view.ts.
import { epochs } from '../engine/index.ts';
import { Card } from './card.ts';
import {
  clearButton,
  mainFooter,
  mainView,
  settingsView,
  type AccountStatus,
} from './converter-view.ts';
import { copyText } from './dom.ts';
import { mountSettings, type SettingsFormControl } from './settings-form.ts';
import { readsDifferently, resolveZone, type Settings } from './settings-model.ts';

export { CONVERTER_CSS, HINTS, type AccountStatus } from './converter-view.ts';

export interface ConverterOptions {
  view?: string;
  getSettings(): Settings;
  changeSettings(patch: Partial<Settings>): void;
  account: {
    get(): AccountStatus | null | undefined;
    signIn(): void;
    signOut(): void;
    manage(): void;
  };
  version: string;
  settingsExtra(element: HTMLElement): void;
}

export interface ConverterControl {
  setSettings(record: Settings): void;
  refreshAccount(): void;
  destroy(): void;
}

const TICK_MS = 250;
const COPIED_MS = 1200;

function randomId(): string {
  const chars = '0123456789abcdefghijklmnopqrstuvwxyz';
  const bytes = new Uint8Array(6);
  crypto.getRandomValues(bytes);
  let out = '';
  for (const b of bytes) out += chars[b % chars.length];
  return out;
}

function nowNs(): bigint {
  return BigInt(Date.now()) * 1_000_000n;
}

class Converter implements ConverterControl {
  private readonly panel: HTMLElement;
  private readonly options: ConverterOptions;
  private readonly card: Card;
  /** The instant the popup opened: an empty field shows it as "now". */
  private readonly snapshot = nowNs();
  private readonly iconId = `etpop${randomId()}`;
  private readonly timer: ReturnType<typeof setInterval>;
  private readonly copiedTimers = new Map<Element, ReturnType<typeof setTimeout>>();
  private view: 'main' | 'settings';
  private text = '';
  private form: SettingsFormControl | undefined;
  /** The record the card was last given, to tell which changes make it read its text again. */
  private shown: Settings;

  constructor(container: HTMLElement, options: ConverterOptions) {
    this.options = options;
    this.view = options.view === 'settings' ? 'settings' : 'main';
    this.shown = options.getSettings();
    this.card = new Card({
      settings: this.shown,
      mode: 'bare',
      onSettingsChange: (patch: Partial<Settings>) => options.changeSettings(patch),
    });
    this.panel = document.createElement('div');
    this.panel.className = 'et-pop';
    container.replaceChildren(this.panel);
    this.timer = setInterval(() => this.tick(), TICK_MS);
    this.panel.addEventListener('click', (e) => this.onClick(e));
    this.render();
  }

  setSettings(record: Settings): void {
    const reread = readsDifferently(this.shown, record);
    this.shown = record;
    this.card.setSettings(record);
    // The card re-reads with the instant it was given; an empty field stands for the word now,
    // which read afresh is the moment of this change rather than the moment of opening.
    if (reread && !this.text.trim()) this.card.show('now', { keep: true });
    this.form?.update(record);
    if (this.view === 'main') {
      const ft = this.panel.querySelector('.et-pop-ft');
      if (ft) ft.innerHTML = this.footer();
    }
  }

  refreshAccount(): void {
    this.render();
  }

  destroy(): void {
    clearInterval(this.timer);
  }

  private account(): AccountStatus {
    return this.options.account.get() ?? { signedIn: false };
  }

  private footer(): string {
    return mainFooter(this.account(), resolveZone(this.options.getSettings()));
  }

  private showCard(): void {
    if (this.text.trim()) this.card.show(this.text);
    else this.card.show('now', { now: this.snapshot });
  }

  private render(): void {
    this.form = undefined;
    if (this.view === 'main') this.renderMain();
    else this.renderSettings();
  }

  private renderMain(): void {
    const panel = this.panel;
    panel.innerHTML = mainView({ iconId: this.iconId, text: this.text, footer: this.footer() });
    const input = panel.querySelector('input')!;
    input.value = this.text;
    input.addEventListener('input', () => this.onType(input));
    panel.querySelector('.et-slot')!.appendChild(this.card.host);
    this.tick();
    this.showCard();
    setTimeout(() => {
      if (input.isConnected) input.focus();
    }, 0);
  }

  private renderSettings(): void {
    const panel = this.panel;
    panel.innerHTML = settingsView(this.options.version, this.account());
    this.form = mountSettings(panel.querySelector<HTMLElement>('.et-form')!, {
      settings: this.options.getSettings(),
      onChange: (patch) => this.options.changeSettings(patch),
      appearance: true,
    });
    this.options.settingsExtra(panel.querySelector<HTMLElement>('.et-extra')!);
    // The view was replaced under the keyboard: start it again at the top of the new one.
    panel.querySelector<HTMLElement>('[data-act="back"]')!.focus({ preventScroll: true });
  }

  private onType(input: HTMLInputElement): void {
    this.text = input.value;
    const hints = this.panel.querySelector<HTMLElement>('.et-hints');
    if (hints) hints.hidden = this.text.trim() !== '';
    const clear = input.parentElement!.querySelector('[data-act="clear"]');
    if (this.text && !clear) input.insertAdjacentHTML('afterend', clearButton());
    else if (!this.text && clear) clear.remove();
    this.showCard();
  }

  private tick(): void {
    if (this.view !== 'main') return;
    const e = epochs(nowNs());
    const set = (cls: string, value: string, unit: string) => {
      const btn = this.panel.querySelector<HTMLElement>(`.${cls}`);
      if (!btn || btn.hasAttribute('data-copied')) return;
      btn.querySelector('.et-now-v')!.textContent = value;
      btn.querySelector('small')!.textContent = unit;
    };
    set('et-now-s', e.s, 'seconds');
    set('et-now-ms', e.ms, 'ms');
  }

  private async copyNow(btn: HTMLElement): Promise<void> {
    const value = btn.querySelector('.et-now-v')?.textContent ?? '';
    if (!value || !(await copyText(value))) return;
    btn.setAttribute('data-copied', '');
    btn.querySelector('small')!.textContent = 'copied';
    clearTimeout(this.copiedTimers.get(btn));
    this.copiedTimers.set(
      btn,
      setTimeout(() => {
        this.copiedTimers.delete(btn);
        btn.removeAttribute('data-copied');
      }, COPIED_MS),
    );
  }

  private onClick(e: Event): void {
    const btn = (e.target as Element | null)?.closest?.('button');
    if (!btn || !this.panel.contains(btn)) return;
    // The card handles its own buttons inside its shadow root; those clicks arrive retargeted at
    // its host element and never resolve to a button here.
    const act = btn.getAttribute('data-act');
    const account = this.options.account;
    if (act === 'copy-now') void this.copyNow(btn);
    else if (act === 'signin') account.signIn();
    else if (act === 'signout') account.signOut();
    else if (act === 'manage') account.manage();
    else if (this.move(act, btn)) this.render();
  }

  /** The buttons that change what the popup shows: the view, or the text in the field. */
  private move(act: string | null, btn: Element): boolean {
    if (act === 'settings' || act === 'back') this.view = act === 'settings' ? 'settings' : 'main';
    else if (act === 'hint') this.text = btn.getAttribute('data-hint') ?? '';
    else if (act === 'clear') this.text = '';
    else return false;
    return true;
  }
}

export function mountConverter(
  container: HTMLElement,
  options: ConverterOptions,
): ConverterControl {
  return new Converter(container, options);
}
