// Shared style classes of the popup, the welcome window and the settings form (included after
// the tokens), and the zone picker's classes, which the card also embeds in its own shadow root.

/** The zone picker: search box, scrolling list, rows. Owners set the list's height limit with
 * `--et-picker-max` anywhere above the picker (260 px when unset). */
export const PICKER_CSS = `
.et-picker{display:flex;flex-direction:column;gap:8px;min-width:0}
.et-picker-search{display:flex;align-items:center;gap:8px;height:36px;padding:0 10px;border:1px solid var(--ov-separator-strong);border-radius:var(--ov-radius-sm);background:var(--ov-surface);color:var(--ov-text-tertiary);transition:border-color var(--ov-dur-fast) var(--ov-ease-standard),box-shadow var(--ov-dur-fast) var(--ov-ease-standard)}
.et-picker-search:focus-within{border-color:var(--ov-accent);box-shadow:0 0 0 3px var(--ov-accent-soft)}
.et-picker-search .et-ic{flex:none}
.et-picker-input{flex:1;min-width:0;height:100%;border:0;outline:0;background:transparent;color:var(--ov-text);font:inherit;font-size:13.5px;padding:0}
.et-picker-input::placeholder{color:var(--ov-text-tertiary)}
.et-picker-input:focus-visible{outline:0}
.et-picker-list{display:flex;flex-direction:column;gap:1px;max-height:var(--et-picker-max, 260px);overflow-y:auto;overscroll-behavior:contain;scrollbar-width:thin;margin:0 -4px;padding:0 4px}
.et-pz{display:flex;flex-direction:column;gap:1px;width:100%;padding:7px 10px;border:0;border-radius:var(--ov-radius-xs);background:transparent;color:var(--ov-text);font:inherit;text-align:left;cursor:pointer}
.et-pz:hover,.et-pz[data-active]{background:var(--ov-fill)}
.et-pz-l1,.et-pz-l2{display:flex;align-items:baseline;justify-content:space-between;gap:12px;min-width:0}
.et-pz-city{font-size:13.5px;font-weight:600;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.et-pz[aria-current="true"] .et-pz-city{color:var(--ov-accent-text)}
.et-pz-time{flex:none;font-size:12.5px;color:var(--ov-text-secondary);font-variant-numeric:tabular-nums;white-space:nowrap}
.et-pz-id{font-size:11.5px;color:var(--ov-text-tertiary);overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.et-pz-off{flex:none;font-size:11.5px;color:var(--ov-text-tertiary);font-variant-numeric:tabular-nums;white-space:nowrap}
.et-pz-empty{padding:14px 10px;font-size:13px;color:var(--ov-text-secondary);text-align:center;overflow-wrap:anywhere}
.et-pz-empty:empty,.et-picker-list:empty{display:none}
@media (forced-colors: active){.et-pz[data-active]{outline:2px solid Highlight;outline-offset:-2px}.et-picker-search{border-color:ButtonText}}
`;

export const UI_CSS = `
*,*::before,*::after{box-sizing:border-box}
button{font:inherit;color:inherit}
button:focus-visible,a:focus-visible,input:focus-visible,[tabindex]:focus-visible{outline:2px solid var(--ov-focus);outline-offset:1px}
.et-sr{position:absolute;width:1px;height:1px;margin:-1px;padding:0;overflow:hidden;clip-path:inset(50%);white-space:nowrap;border:0}
@media (prefers-reduced-motion: reduce){*,*::before,*::after{transition:none!important;animation:none!important}}
/* High contrast: the system's colours; controls drawn by a fill alone get a border. */
@media (forced-colors: active){
.et-seg,.et-chip,.et-hints button,.et-btn,.et-now,.et-account,.et-set-picker{border:1px solid ButtonText}
.et-seg button[aria-pressed="true"]{background:Highlight;color:HighlightText;forced-color-adjust:none}
.et-input,.et-select{border-color:ButtonText}
.et-input:focus-within{outline:2px solid Highlight}
button:focus-visible,a:focus-visible,input:focus-visible,[tabindex]:focus-visible{outline-color:Highlight}
}
.et-ic{display:block;flex:none}
.et-muted{color:var(--ov-text-secondary);font-weight:500}
.et-seg{display:inline-flex;flex-wrap:wrap;gap:2px;padding:2px;border-radius:var(--ov-radius-sm);background:var(--ov-fill)}
.et-seg button{height:28px;padding:0 11px;border:0;border-radius:8px;background:transparent;color:var(--ov-text-secondary);font-size:12.5px;font-weight:500;cursor:pointer;white-space:nowrap;transition:background var(--ov-dur-fast) var(--ov-ease-standard),color var(--ov-dur-fast) var(--ov-ease-standard)}
.et-seg button:hover{color:var(--ov-text)}
.et-seg button[aria-pressed="true"]{background:var(--ov-accent-soft);color:var(--ov-accent-text);font-weight:600}
.et-select{display:inline-flex;align-items:center;gap:8px;height:32px;max-width:100%;padding:0 10px 0 12px;border:1px solid var(--ov-separator-strong);border-radius:var(--ov-radius-sm);background:var(--ov-surface);font-size:13px;font-weight:500;cursor:pointer;white-space:nowrap;transition:border-color var(--ov-dur-fast) var(--ov-ease-standard)}
.et-select:hover{border-color:var(--ov-accent)}
.et-select .et-ic{color:var(--ov-text-tertiary)}
.et-chips{display:flex;flex-wrap:wrap;justify-content:flex-end;gap:6px}
.et-chip{display:inline-flex;align-items:center;gap:4px;height:28px;padding:0 4px 0 11px;border-radius:var(--ov-radius-pill);background:var(--ov-fill);font-size:12.5px;font-weight:500;white-space:nowrap}
.et-chip button{display:grid;place-items:center;width:20px;height:20px;padding:0;border:0;border-radius:50%;background:transparent;color:var(--ov-text-tertiary);cursor:pointer}
.et-chip button:hover{background:var(--ov-fill-strong);color:var(--ov-text)}
.et-chip button .et-ic{width:10px;height:10px}
.et-chip-add{display:inline-flex;align-items:center;gap:5px;height:28px;padding:0 12px 0 10px;border:1px dashed var(--ov-accent-text);border-radius:var(--ov-radius-pill);background:transparent;color:var(--ov-accent-text);font-size:12.5px;font-weight:600;cursor:pointer}
.et-set{container-type:inline-size;display:flex;flex-direction:column;gap:18px}
.et-set-group>h2{margin:0 0 2px;font-size:11.5px;font-weight:600;letter-spacing:0.04em;text-transform:uppercase;color:var(--ov-text-tertiary)}
.et-set-row{display:flex;align-items:center;justify-content:space-between;gap:16px;padding:10px 0;border-bottom:1px solid var(--ov-separator)}
.et-set-row:last-child{border-bottom:0}
.et-set-col{flex-direction:column;align-items:stretch;gap:8px}
.et-set-col>.et-seg{align-self:flex-start}
.et-set-label{min-width:0;font-size:13.5px;font-weight:500}
.et-set-label small{display:block;margin-top:2px;font-size:12px;font-weight:400;color:var(--ov-text-tertiary);line-height:1.4}
.et-set-picker{padding:10px;border:1px solid var(--ov-separator);border-radius:12px;background:var(--ov-bg-alt)}
.et-set-picker{--et-picker-max:240px}
@container (max-width: 520px){.et-set-row:has(>.et-seg){flex-direction:column;align-items:flex-start;gap:8px}}
.et-pop{display:flex;flex-direction:column;width:380px;min-height:540px;max-height:600px;overflow:hidden;border-radius:var(--ov-radius-md);background:var(--ov-surface);color:var(--ov-text);font-family:var(--ov-font-sans)}
.et-pop-hd{display:flex;align-items:center;gap:8px;padding:12px 12px 10px 16px;border-bottom:1px solid var(--ov-separator);background:var(--ov-nav)}
.et-pop-main{flex:1;min-height:0;overflow-y:auto;overscroll-behavior:contain;padding:14px 16px}
.et-pop-ft{display:flex;align-items:center;justify-content:space-between;gap:8px;padding:10px 16px;border-top:1px solid var(--ov-separator);font-size:12px;color:var(--ov-text-secondary)}
.et-ib{display:grid;place-items:center;width:30px;height:30px;padding:0;border:0;border-radius:8px;background:transparent;color:var(--ov-text-secondary);cursor:pointer}
.et-ib:hover{background:var(--ov-fill);color:var(--ov-text)}
.et-now{display:flex;align-items:center;gap:8px;padding:8px 10px;border-radius:var(--ov-radius-sm);background:var(--ov-accent-soft)}
.et-now-label{font-size:10.5px;font-weight:600;letter-spacing:0.04em;text-transform:uppercase;color:var(--ov-accent-text)}
.et-now button{display:inline-flex;align-items:baseline;gap:4px;padding:3px 6px;border:0;border-radius:6px;background:transparent;font-family:var(--ov-font-mono);font-variant-numeric:tabular-nums;font-size:13px;cursor:pointer}
.et-now button:hover{background:var(--ov-fill)}
.et-now button small{font-size:10.5px;color:var(--ov-text-tertiary)}
.et-now button[data-copied] small{color:var(--ov-accent-text)}
.et-input{display:flex;align-items:center;gap:8px;height:40px;padding:0 12px;border:1px solid var(--ov-separator-strong);border-radius:var(--ov-radius-sm);background:var(--ov-surface);transition:border-color var(--ov-dur-fast) var(--ov-ease-standard),box-shadow var(--ov-dur-fast) var(--ov-ease-standard)}
.et-input:focus-within{border-color:var(--ov-accent);box-shadow:0 0 0 3px var(--ov-accent-soft)}
.et-input input{flex:1;min-width:0;height:100%;border:0;outline:0;background:transparent;color:var(--ov-text);font:inherit;font-size:14px}
.et-hints{display:flex;flex-wrap:wrap;gap:6px}
.et-hints button{height:22px;padding:0 8px;border:0;border-radius:var(--ov-radius-xs);background:var(--ov-fill);color:var(--ov-text-secondary);font-family:var(--ov-font-mono);font-size:11.5px;cursor:pointer}
.et-hints button:hover{background:var(--ov-fill-strong);color:var(--ov-text)}
.et-link{display:inline-flex;align-items:center;gap:3px;padding:0;border:0;background:transparent;color:var(--ov-accent-text);font-weight:500;cursor:pointer}
.et-link:hover{text-decoration:underline}
.et-avatar{display:inline-grid;place-items:center;width:22px;height:22px;border-radius:50%;background:var(--ov-accent-soft);color:var(--ov-accent-text);font-size:11px;font-weight:700;flex:none}
.et-sync{display:inline-flex;align-items:center;gap:5px;font-size:12px;color:var(--ov-text-secondary)}
.et-sync::before{content:"";width:6px;height:6px;border-radius:50%;background:var(--ov-success)}
.et-account{display:flex;flex-direction:column;gap:10px;padding:12px;border:1px solid var(--ov-separator);border-radius:12px;background:var(--ov-bg-alt)}
.et-btn{display:inline-flex;align-items:center;justify-content:center;gap:6px;height:34px;padding:0 16px;border:0;border-radius:var(--ov-radius-pill);font-size:13px;font-weight:600;cursor:pointer;white-space:nowrap}
.et-btn-ink{background:var(--ov-ink);color:var(--ov-on-ink)}
.et-btn-ghost{background:var(--ov-fill);color:var(--ov-text)}
.et-btn-ghost:hover{background:var(--ov-fill-strong)}
.et-row-btns{display:flex;flex-wrap:wrap;gap:8px}
${PICKER_CSS}`;
