// The page floater: the product's selection behaviour inside a web page. Selecting a timestamp
// in the page shows the pill beside it, or the card at once, as elements floating over the page.
import { Card } from './card.ts';
import { createPill } from './pill.ts';
import type { Settings } from './settings-model.ts';
import { selectionOutcome } from './trigger.ts';

export interface FloaterOptions {
  getSettings(): Settings;
  onSettingsChange(patch: Partial<Settings>): void;
  onOpenSettings(): void;
}

/** Viewport coordinates. */
export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const MAX_SELECTION = 300;
export const GAP = 8;
const TOP_LAYER = '2147483647';

interface ShadowSelection {
  getComposedRanges?: (options: { shadowRoots: ShadowRoot[] }) => StaticRange[];
}

function isEmptyBox(r: DOMRect): boolean {
  return r.width === 0 && r.height === 0 && r.left === 0 && r.top === 0;
}

function rangeBoxes(range: Range): Rect | undefined {
  const list = range.getClientRects();
  const first = list.length ? list[0]! : range.getBoundingClientRect();
  const last = list.length ? list[list.length - 1]! : first;
  if (isEmptyBox(last)) return undefined;
  return { left: first.left, top: first.top, right: last.right, bottom: last.bottom };
}

function isEditable(node: Node | null): boolean {
  let el: Element | null = node instanceof Element ? node : (node?.parentElement ?? null);
  for (; el; el = el.parentElement) {
    if (el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement) return true;
    const ce = el.getAttribute('contenteditable');
    if (ce === '' || ce === 'true') return true;
  }
  return false;
}

/** The element at the start of a range: the child at the start offset, or the container. */
function startElement(range: Range): Element | null {
  const start = range.startContainer;
  if (!(start instanceof Element)) return start.parentElement;
  const child = start.childNodes[range.startOffset];
  return child instanceof Element ? child : start;
}

export class Floater {
  readonly card: Card;
  readonly pill: HTMLElement;
  private readonly opts: FloaterOptions;
  private pending: { text: string; rect: Rect } | undefined;
  private lastUp: { x: number; y: number } | undefined;
  private lastRoots: ShadowRoot[] = [];
  private lastAlt = false;
  /** The element a keyboard user opened the card from; it takes the keyboard back on hide. */
  private opener: HTMLElement | undefined;

  constructor(opts: FloaterOptions) {
    this.opts = opts;
    this.card = new Card({
      settings: opts.getSettings(),
      mode: 'float',
      onClose: () => this.hide(),
      onSettings: () => opts.onOpenSettings(),
      onSettingsChange: (patch: Partial<Settings>) => opts.onSettingsChange(patch),
    });
    this.pill = createPill(() => {
      this.pill.style.display = 'none';
      const p = this.pending;
      if (p) this.open(p.text, p.rect);
    });
    for (const el of [this.card.host, this.pill]) {
      Object.assign(el.style, {
        position: 'absolute',
        left: '0px',
        top: '0px',
        zIndex: TOP_LAYER,
        display: 'none',
      });
    }
  }

  attach(): this {
    document.documentElement.append(this.card.host, this.pill);
    document.addEventListener('mousedown', (e) => this.onDown(e), true);
    document.addEventListener('mouseup', (e) => this.onUp(e), true);
    document.addEventListener('keydown', (e) => this.onKey(e), true);
    return this;
  }

  setSettings(record: Settings): void {
    this.card.setSettings(record);
  }

  hide(): void {
    const back = document.activeElement === this.card.host ? this.opener : undefined;
    this.opener = undefined;
    this.card.host.style.display = 'none';
    this.pill.style.display = 'none';
    this.pending = undefined;
    back?.focus({ preventScroll: true });
  }

  /**
   * Opens the card for a text beside an element, for a keyboard user: the card takes the
   * keyboard, and gives it back to `opener` when it hides.
   */
  openFrom(text: string, beside: Element, opener: HTMLElement): void {
    const b = beside.getBoundingClientRect();
    this.open(text, { left: b.left, top: b.top, right: b.right, bottom: b.bottom });
    this.opener = opener;
    this.card.focus();
  }

  private inside(e: Event): boolean {
    const path = e.composedPath();
    return path.includes(this.card.host) || path.includes(this.pill);
  }

  private onDown(e: MouseEvent): void {
    if (!this.inside(e)) this.hide();
  }

  private onUp(e: MouseEvent): void {
    if (this.inside(e) || e.button !== 0) return;
    this.lastAlt = e.altKey;
    this.lastUp = { x: e.clientX, y: e.clientY };
    this.lastRoots = e.composedPath().filter((n): n is ShadowRoot => n instanceof ShadowRoot);
    // The selection is final only once the release has been handled everywhere.
    setTimeout(() => this.readSelection(), 0);
  }

  private onKey(e: KeyboardEvent): void {
    // Listening before the page means this also sees Escape from the card's picker, which the
    // picker would otherwise keep to itself; hiding the card closes the picker with it.
    if (e.key === 'Escape') this.hide();
  }

  private readSelection(): void {
    const sel = document.getSelection();
    const text = (sel?.toString() ?? '').trim();
    if (!sel || !text || text.length > MAX_SELECTION || sel.rangeCount === 0) return;
    const range = sel.getRangeAt(0);
    const rect = this.rectOf(sel, range);
    if (isEditable(startElement(range)) || isEditable(range.commonAncestorContainer)) return;
    const outcome = selectionOutcome(this.opts.getSettings().trigger, { alt: this.lastAlt }, () =>
      this.card.show(text),
    );
    if (outcome === 'pill') {
      this.pending = { text, rect };
      this.card.host.style.display = 'none';
      this.place(this.pill, { ...rect, left: rect.right + 4, top: rect.top - 32 }, true);
    } else if (outcome === 'card') {
      this.open(text, rect);
    }
  }

  private open(text: string, rect: Rect): void {
    this.opener = undefined;
    this.pill.style.display = 'none';
    this.card.show(text);
    this.place(this.card.host, rect, false);
  }

  private place(el: HTMLElement, rect: Rect, exact: boolean): void {
    el.style.visibility = 'hidden';
    el.style.display = 'block';
    const box = el.getBoundingClientRect();
    const w = box.width;
    const h = box.height;
    const vw = document.documentElement.clientWidth;
    const vh = window.innerHeight;
    let left = rect.left;
    let top = exact ? rect.top : rect.bottom + GAP;
    if (!exact && top + h > vh - GAP && rect.top - GAP - h > GAP) top = rect.top - GAP - h;
    left = Math.max(GAP, Math.min(left, vw - w - GAP));
    top = Math.max(GAP, top);
    el.style.left = `${left + window.scrollX}px`;
    el.style.top = `${top + window.scrollY}px`;
    el.style.visibility = 'visible';
  }

  private rectOf(sel: Selection, range: Range): Rect {
    const own = rangeBoxes(range);
    if (own) return own;
    if (this.lastRoots.length) {
      try {
        const composed = (sel as unknown as ShadowSelection).getComposedRanges;
        const sr = composed?.call(sel, { shadowRoots: this.lastRoots })?.[0];
        if (sr && !sr.collapsed) {
          const r = document.createRange();
          r.setStart(sr.startContainer, sr.startOffset);
          r.setEnd(sr.endContainer, sr.endOffset);
          const boxes = rangeBoxes(r);
          if (boxes) return boxes;
        }
      } catch {
        // the page cannot report ranges across shadow roots; fall through
      }
    }
    const el = startElement(range);
    if (el) {
      const b = el.getBoundingClientRect();
      if (!isEmptyBox(b) && b.width < 0.8 * window.innerWidth && b.height < 200) {
        return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
      }
    }
    if (this.lastUp) {
      const { x, y } = this.lastUp;
      return { left: x, top: y - 18, right: x, bottom: y + 4 };
    }
    return { left: GAP, top: GAP, right: GAP, bottom: GAP };
  }
}
