// The card window: shows the pill or the card beside a selection made in another application.
// The window never takes the focus on its own, so that the application the user selected text in
// keeps it; it asks for the keyboard only when the user is about to type into the card.
import { installCopyHook, invoke, listen } from './bridge.ts';
import { installErrorReporting } from './error-reporting.ts';
import { addStyle, appContainer, applyDocumentTheme } from './page-document.ts';
import { linkSettings } from './settings-link.ts';
import { Card } from '../ui/card.ts';
import { createPill } from '../ui/pill.ts';
import { tokensCss } from '../ui/tokens.ts';
import { selectionOutcome } from '../ui/trigger.ts';
import { isConfident } from '../engine/index.ts';

interface Selection {
  text: string;
  anchor: unknown;
  force: boolean;
  alt: boolean;
}

// The margin around the card and the pill holds their shadows. Where the desktop cannot show a
// window's clear pixels, the host marks the document "et-opaque": the margin goes, the page
// paints the card's own colour behind its rounded corners, and the host cuts the window's corners
// (the host places the window by these margins, so they change together).
const WINDOW_CSS = `
html, body { margin: 0; background: transparent; overflow: hidden; }
#wrap { display: inline-block; padding: 8px 14px 22px; }
#wrap.pill { padding: 6px; }
html.et-opaque, html.et-opaque body { background: var(--ov-surface-raised); }
html.et-opaque #wrap { padding: 0; }
#wrap.pill marlowen-card { display: none; }
#wrap:not(.pill) marlowen-pill { display: none; }
`;

// An epoch and a date with an offset: the number and date patterns, the zone arithmetic and the
// formatting all run once.
const WARM_UP_TEXTS = ['1730793600', '2024-11-05 16:00:00 +01:00'];

function readSelection(payload: unknown): Selection | undefined {
  if (!payload || typeof payload !== 'object') return undefined;
  const p = payload as Record<string, unknown>;
  return {
    text: typeof p['text'] === 'string' ? p['text'] : '',
    anchor: p['anchor'],
    force: p['force'] === true,
    alt: p['alt'] === true,
  };
}

async function start(): Promise<void> {
  installCopyHook();
  addStyle(tokensCss(':root') + WINDOW_CSS);
  // The window's one landmark: the card (or the pill) is all there is in it.
  const wrap = document.createElement('main');
  wrap.id = 'wrap';
  appContainer().replaceChildren(wrap);

  const settings = await linkSettings();
  // The document's colours follow the card's theme, for the background of an opaque window.
  applyDocumentTheme(settings.current.theme);
  let current: Selection | undefined;
  // What the host was last told, so that a re-render of the same size asks nothing.
  let sent = '';

  const pillMode = () => wrap.classList.contains('pill');

  const forget = () => {
    current = undefined;
    sent = '';
  };

  const hide = () => {
    forget();
    void invoke('hide_card');
  };

  const place = (first: boolean) => {
    if (!current) return;
    const box = wrap.getBoundingClientRect();
    const w = Math.ceil(box.width);
    const h = Math.ceil(box.height);
    const pill = pillMode();
    const key = `${w}x${h}:${pill}`;
    if (!first && key === sent) return;
    sent = key;
    const placed = invoke(first ? 'place_card' : 'resize_card', {
      w,
      h,
      anchor: current.anchor,
      pill,
    });
    // A card that has just come up says its headline; the region was hidden until the host
    // showed the window, so it is said again now.
    if (first && !pill) void placed.then(() => card.announce());
  };

  const card = new Card({
    settings: settings.current,
    mode: 'float',
    headingLevel: 1,
    onClose: hide,
    onSettings: () => {
      hide();
      void invoke('open_popup', { view: 'settings' });
    },
    onSettingsChange: (patch) => settings.change(patch),
  });
  settings.follow((record) => {
    applyDocumentTheme(record.theme);
    card.setSettings(record);
  });

  const pill = createPill(() => {
    if (!current) return;
    wrap.classList.remove('pill');
    card.show(current.text);
    place(true);
  });

  wrap.append(card.host, pill);

  // Seen before the card's own handlers: the search field of a zone picker can only receive
  // typing once the host has let the window take the keyboard.
  card.host.addEventListener(
    'pointerdown',
    (e) => {
      for (const node of e.composedPath()) {
        if (node === card.host) break;
        if (!(node instanceof Element)) continue;
        const act = node.getAttribute('data-act');
        if (isTextField(node) || act === 'pick-display' || act === 'pick-source') {
          void invoke('card_keyboard');
          return;
        }
      }
    },
    { capture: true },
  );

  // The host has already left out the selections made in browsers, unless the settings allow them.
  listen('selection', (e) => {
    const sel = readSelection(e.payload);
    if (!sel) return;
    // Where the desktop's gesture is the selection settling, it can come after the shortcut
    // already opened the card for the same text: that card stays, not turned back into a pill.
    if (!sel.force && current && !pillMode() && current.text === sel.text) return;
    const outcome = selectionOutcome(settings.current.trigger, sel, () => card.show(sel.text));
    if (outcome === 'ignored') return;
    if (outcome === 'unsure') {
      if (current) hide();
      return;
    }
    current = sel;
    wrap.classList.toggle('pill', outcome === 'pill');
    place(true);
  });

  // The host has hidden the window already (a press elsewhere, a close request); only what the
  // page showed is left to forget.
  listen('dismiss', forget);

  new ResizeObserver(() => place(false)).observe(wrap);

  // The first selection must come up as fast as any later one: reading timestamps now, while
  // the window is hidden and nobody waits, compiles the engine's patterns and builds the home
  // zone's formatter. A selection that arrived first is left alone.
  setTimeout(() => {
    if (current) return;
    for (const text of WARM_UP_TEXTS) {
      const r = card.show(text);
      if (r) isConfident(r);
    }
    // The pill is laid out once too; the window stays hidden throughout.
    wrap.classList.add('pill');
    wrap.getBoundingClientRect();
    wrap.classList.remove('pill');
  }, 0);

  // The window takes the keyboard only when the host gives it (the shortcut pressed while the
  // card is up): the keyboard then starts on the first copy row, or on the pill.
  window.addEventListener('focus', () => {
    if (!current) return;
    const inside = document.activeElement;
    if (inside && inside !== document.body && inside !== wrap) return;
    if (pillMode()) pill.shadowRoot?.querySelector('button')?.focus();
    else card.focus();
  });

  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    // The card closes itself on Escape (its picker keeps the key); only keys outside it count here.
    if (e.composedPath().includes(card.host)) return;
    hide();
  });
}

function isTextField(el: Element): boolean {
  if (el instanceof HTMLTextAreaElement) return true;
  if (!(el instanceof HTMLInputElement)) return false;
  return ['text', 'search', 'url', 'email', 'tel', 'password', 'number'].includes(el.type);
}

installErrorReporting();
void start();
