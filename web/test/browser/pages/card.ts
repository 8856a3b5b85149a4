// Test page: one card (rebuilt on demand) and the pill, with every callback recorded.
import { Card, type CardOptions } from '../../../src/ui/card.ts';
import { createPill } from '../../../src/ui/pill.ts';
import { cleanSettings, type Settings } from '../../../src/ui/settings-model.ts';

interface MakeOptions {
  settings?: unknown;
  mode?: 'float' | 'bare';
  close?: boolean;
  gear?: boolean;
  /** "answer": the owner applies each patch at once with setSettings; "record": it only records; "none": no callback. */
  change?: 'answer' | 'record' | 'none';
}

const calls: unknown[][] = [];
let card: Card | undefined;
let settings: Settings = cleanSettings();

document.body.style.cssText = 'margin:0;padding:24px;background:#ececef;font:16px serif;color:red';
document.addEventListener('click', () => calls.push(['page-click']));
window.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') calls.push(['window-escape']);
});

const t = {
  calls,
  make(o: MakeOptions = {}): void {
    card?.host.remove();
    settings = cleanSettings(o.settings);
    const opts: CardOptions = { settings };
    if (o.mode) opts.mode = o.mode;
    if (o.close !== false) opts.onClose = () => calls.push(['close']);
    if (o.gear !== false) opts.onSettings = () => calls.push(['settings']);
    const change = o.change ?? 'answer';
    if (change !== 'none') {
      opts.onSettingsChange = (patch) => {
        calls.push(['change', patch]);
        if (change === 'answer') {
          settings = cleanSettings({ ...settings, ...patch });
          card!.setSettings(settings);
        }
      };
    }
    card = new Card(opts);
    document.body.append(card.host);
  },
  show(text: string, opts: { keep?: boolean; now?: string } = {}) {
    const r = card!.show(text, {
      ...(opts.keep ? { keep: true } : {}),
      ...(opts.now !== undefined ? { now: BigInt(opts.now) } : {}),
    });
    return r
      ? { primary: r.primary, ids: r.candidates.map((c) => c.id), found: r.found ?? null }
      : null;
  },
  setSettings(patch: Partial<Settings>): void {
    settings = cleanSettings({ ...settings, ...patch });
    card!.setSettings(settings);
  },
  announce(): void {
    card!.announce();
  },
  focus(): void {
    card!.focus();
  },
  candidate(): string | null {
    return card?.candidate?.id ?? null;
  },
  pill(): void {
    const p = createPill(() => calls.push(['pill']));
    p.style.cssText = 'position:absolute;left:40px;top:40px';
    document.body.append(p);
  },
};
(window as unknown as { t: typeof t }).t = t;
