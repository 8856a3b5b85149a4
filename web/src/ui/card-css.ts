// The result card's own styles (inside its shadow root, after the tokens).
export const CARD_CSS = `
:host{all:initial;display:block;contain:layout style;font-family:var(--ov-font-sans);color:var(--ov-text);-webkit-font-smoothing:antialiased}
:host([data-mode="float"]){width:372px}
*,*::before,*::after{box-sizing:border-box}
button{font:inherit;color:inherit;margin:0}
button:focus-visible{outline:2px solid var(--ov-focus);outline-offset:1px}
.et-ic{display:block;flex:none}
.card{font-size:13px;line-height:1.35;color:var(--ov-text)}
:host([data-mode="float"]) .card{width:372px;background:var(--ov-surface-raised);border:1px solid var(--ov-separator);border-radius:var(--ov-radius-md);box-shadow:var(--ov-shadow-raised);overflow:hidden;animation:et-in-a var(--ov-dur-base) var(--ov-ease-emphasized) both}
:host([data-mode="float"]) .card[data-enter="b"]{animation-name:et-in-b}
:host([data-mode="bare"]) .card{width:100%;background:transparent}
/* Two copies of one entrance: switching between them replays it without a forced layout. */
@keyframes et-in-a{from{opacity:0;transform:translateY(-4px) scale(0.985)}to{opacity:1;transform:none}}
@keyframes et-in-b{from{opacity:0;transform:translateY(-4px) scale(0.985)}to{opacity:1;transform:none}}
@media (prefers-reduced-motion: reduce){.card{animation:none!important}*{transition:none!important}}
.card:empty{display:none}
.hd{display:flex;align-items:center;gap:10px;padding:11px 10px 10px 14px;border-bottom:1px solid var(--ov-separator)}
:host([data-mode="bare"]) .hd{padding-left:0;padding-right:0}
.logo{flex:none;display:block;width:20px;height:20px}
.logo svg{display:block}
.src{flex:1;min-width:0}
.src-text{font-family:var(--ov-font-mono);font-size:12.5px;font-weight:600;color:var(--ov-text);white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.src-kind{margin-top:1px;font-size:11.5px;color:var(--ov-text-tertiary);white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.ib{flex:none;display:grid;place-items:center;width:28px;height:28px;padding:0;border:0;border-radius:8px;background:transparent;color:var(--ov-text-secondary);cursor:pointer;transition:background var(--ov-dur-fast) var(--ov-ease-standard),color var(--ov-dur-fast) var(--ov-ease-standard)}
.ib:hover{background:var(--ov-fill);color:var(--ov-text)}
.body{display:flex;flex-direction:column;gap:12px;padding:12px 14px 14px}
:host([data-mode="bare"]) .body{padding-left:0;padding-right:0}
.link{display:inline-flex;align-items:center;gap:3px;padding:0;border:0;background:transparent;color:var(--ov-accent-text);font-weight:600;cursor:pointer}
.link:hover{text-decoration:underline}
.readas{display:flex;align-items:center;gap:10px}
.readas-label{font-size:11.5px;font-weight:500;color:var(--ov-text-tertiary)}
.seg{display:inline-flex;gap:2px;padding:2px;border-radius:9px;background:var(--ov-fill)}
.seg button{min-width:36px;height:24px;padding:0 9px;border:0;border-radius:7px;background:transparent;color:var(--ov-text-secondary);font-size:12px;font-weight:500;cursor:pointer;white-space:nowrap}
.seg button:hover{color:var(--ov-text)}
.seg button[aria-checked="true"]{background:var(--ov-accent-soft);color:var(--ov-accent-text);font-weight:600}
.assume{display:flex;flex-wrap:wrap;align-items:center;gap:4px;padding:7px 10px;border-radius:var(--ov-radius-xs);background:var(--ov-accent-soft);font-size:12px;color:var(--ov-text-secondary)}
.main{display:flex;flex-direction:column;gap:2px}
.date{font-size:13px;font-weight:500;color:var(--ov-text-secondary)}
.time{display:flex;align-items:baseline;gap:1px;font-variant-numeric:tabular-nums;line-height:1.1;white-space:nowrap}
.hms{font-size:32px;font-weight:600;letter-spacing:-0.02em;color:var(--ov-text)}
.frac{font-size:18px;font-weight:500;color:var(--ov-text-tertiary)}
.ampm{margin-left:6px;font-size:15px;font-weight:600;color:var(--ov-text-secondary)}
.zline{display:flex;flex-wrap:wrap;align-items:center;gap:4px 10px;margin-top:6px}
.chip{display:inline-flex;align-items:center;gap:6px;max-width:100%;height:26px;padding:0 8px 0 10px;border:0;border-radius:var(--ov-radius-pill);background:var(--ov-fill);font-size:12.5px;font-weight:600;cursor:pointer;white-space:nowrap;transition:background var(--ov-dur-fast) var(--ov-ease-standard)}
.chip:hover{background:var(--ov-fill-strong)}
.chip-city{overflow:hidden;text-overflow:ellipsis}
.chip-abbr{font-weight:500;color:var(--ov-text-secondary)}
.chip:hover .chip-abbr{color:var(--ov-text)}
.chip .et-ic{color:var(--ov-text-tertiary)}
.rel{font-size:12.5px;color:var(--ov-text-secondary)}
.zline .link{font-size:12.5px}
.zones{display:flex;flex-direction:column;margin:0 -8px;padding-top:8px;border-top:1px solid var(--ov-separator)}
.zr{display:grid;grid-template-columns:minmax(0,1fr) auto 64px;align-items:center;gap:10px;width:100%;padding:6px 8px;border:0;border-radius:8px;background:transparent;text-align:left;cursor:pointer}
.zr:hover{background:var(--ov-fill)}
.zr-city{display:flex;align-items:center;gap:6px;min-width:0;font-weight:500}
.zr-name{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.tag{flex:none;padding:1px 6px;border-radius:var(--ov-radius-pill);background:var(--ov-fill);font-size:10.5px;font-weight:500;color:var(--ov-text-secondary)}
.zr-time{font-variant-numeric:tabular-nums;white-space:nowrap;text-align:right}
.zr-day{color:var(--ov-text-secondary)}
.zr-abbr{font-size:11.5px;color:var(--ov-text-tertiary);text-align:right;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.copies{display:flex;flex-direction:column;margin:0 -8px;padding-top:8px;border-top:1px solid var(--ov-separator)}
.cr{position:relative;display:grid;grid-template-columns:86px minmax(0,1fr);align-items:baseline;gap:10px;width:100%;padding:6px 8px;border:0;border-radius:8px;background:transparent;text-align:left;cursor:pointer}
.cr:hover{background:var(--ov-fill)}
.cr-label{font-size:11.5px;color:var(--ov-text-secondary);white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.cr-value{font-family:var(--ov-font-mono);font-size:12px;font-variant-numeric:tabular-nums;color:var(--ov-text);overflow-wrap:anywhere;word-break:break-all}
.cr-mark{position:absolute;right:6px;top:50%;transform:translateY(-50%);display:inline-flex;align-items:center;gap:3px;height:20px;padding:0 8px;border-radius:var(--ov-radius-pill);background:var(--ov-surface-raised);box-shadow:0 0 0 1px var(--ov-separator),0 1px 3px rgba(0,0,0,0.08);font-size:11px;font-weight:600;color:var(--ov-accent-text);opacity:0;pointer-events:none;transition:opacity var(--ov-dur-fast) var(--ov-ease-standard)}
.cr:hover .cr-mark,.cr:focus-visible .cr-mark,.cr[data-copied] .cr-mark{opacity:1}
.cr[data-copied] .cr-mark{color:var(--ov-success)}
.more{display:inline-flex;align-items:center;gap:5px;align-self:flex-start;margin:4px 8px 0;padding:2px 0;border:0;background:transparent;font-size:12px;font-weight:500;color:var(--ov-text-secondary);cursor:pointer}
.more:hover{color:var(--ov-text)}
.more .et-ic{transition:transform var(--ov-dur-fast) var(--ov-ease-standard)}
.more[aria-expanded="true"] .et-ic{transform:rotate(180deg)}
.notes{display:flex;flex-direction:column;gap:4px}
.note{display:flex;align-items:flex-start;gap:6px;font-size:12px;color:var(--ov-warning);line-height:1.4}
.note .et-ic{margin-top:1px}
.empty{display:flex;flex-direction:column;gap:6px;padding:4px 0 2px;font-size:12.5px;color:var(--ov-text-secondary);line-height:1.5}
.empty-title{font-size:14px;font-weight:600;color:var(--ov-text)}
.empty p{margin:0}
.empty code{padding:1px 5px;border-radius:5px;background:var(--ov-fill);font-family:var(--ov-font-mono);font-size:11.5px;color:var(--ov-text);white-space:nowrap}
.pk-title{display:flex;align-items:center;gap:6px;margin:-4px 0 0 -6px;font-size:13px;font-weight:600}
/* Seen only by assistive technology. */
.sr{position:absolute;width:1px;height:1px;margin:-1px;padding:0;overflow:hidden;clip-path:inset(50%);white-space:nowrap;border:0}
/* High contrast: the system's colours, and borders where fills and shadows carried the shape. */
@media (forced-colors: active){
:host([data-mode="float"]) .card{border-color:CanvasText}
.hd,.zones,.copies{border-color:CanvasText}
.chip,.seg,.tag,.assume,.empty code{border:1px solid ButtonText}
.seg button[aria-checked="true"]{background:Highlight;color:HighlightText;forced-color-adjust:none}
.zr:hover,.cr:hover,.ib:hover,.chip:hover{outline:1px solid Highlight}
.cr-mark{border:1px solid ButtonText}
button:focus-visible{outline-color:Highlight}
.note{color:CanvasText}
}
`;
