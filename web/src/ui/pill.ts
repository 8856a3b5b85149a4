// The pill: the small button that stands for a card not yet opened.
import { icon } from './icons.ts';
import { tokensCss } from './tokens.ts';

const PILL_CSS = `
:host{all:initial;display:block;width:28px;height:28px}
button{all:unset;box-sizing:border-box;display:grid;place-items:center;width:28px;height:28px;border:1px solid var(--ov-separator);border-radius:9px;background:var(--ov-surface-raised);box-shadow:var(--ov-shadow-card);cursor:pointer;animation:et-pill-in var(--ov-dur-fast) var(--ov-ease-emphasized) both;transition:border-color var(--ov-dur-fast) var(--ov-ease-standard)}
button:hover{border-color:var(--ov-accent)}
button:focus-visible{outline:2px solid var(--ov-focus);outline-offset:1px}
svg{display:block}
@keyframes et-pill-in{from{opacity:0;transform:scale(0.8)}to{opacity:1;transform:none}}
@media (prefers-reduced-motion: reduce){button{animation:none;transition:none}}
@media (forced-colors: active){button{border-color:ButtonText}button:focus-visible{outline-color:Highlight}}
`;

/** Creates the pill element; the caller places and shows it. */
export function createPill(onClick: () => void): HTMLElement {
  if (!customElements.get('marlowen-pill')) {
    customElements.define('marlowen-pill', class extends HTMLElement {});
  }
  const host = document.createElement('marlowen-pill');
  const root = host.attachShadow({ mode: 'open' });
  root.innerHTML =
    `<style>${tokensCss(':host')}${PILL_CSS}</style>` +
    '<button type="button" title="Show the time card" aria-label="Show the time card">' +
    `${icon(18, 'etpill')}</button>`;
  root.querySelector('button')!.addEventListener('click', (ev) => {
    // The pill sits on someone else's page: its click is its own.
    ev.stopPropagation();
    onClick();
  });
  return host;
}
