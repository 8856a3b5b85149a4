// Test page: a zone picker in a plain container, callbacks recorded.
import { mountPicker, type PickerOptions } from '../../../src/ui/picker.ts';
import { tokensCss } from '../../../src/ui/tokens.ts';
import { UI_CSS } from '../../../src/ui/ui-css.ts';

const style = document.createElement('style');
style.textContent = tokensCss(':root') + UI_CSS;
document.head.append(style);
document.body.style.cssText = 'margin:0;font-family:var(--ov-font-sans);color:var(--ov-text)';

const calls: unknown[][] = [];
const box = document.createElement('div');
box.style.cssText = 'width:340px;padding:16px';
// a tall page, so that focusing the field could scroll it if the picker let it
const spacer = document.createElement('div');
spacer.style.height = '1500px';
document.body.append(spacer, box);
document.addEventListener('keydown', (e) => calls.push(['doc-key', e.key]));

const t = {
  calls,
  mount(o: { ns?: string; current?: string; hour12?: boolean; auto?: boolean; cancel?: boolean }) {
    const opts: PickerOptions = { onPick: (z) => calls.push(['pick', z]) };
    if (o.ns !== undefined) opts.ns = BigInt(o.ns);
    if (o.current !== undefined) opts.current = o.current;
    if (o.hour12) opts.hour12 = true;
    if (o.auto) opts.auto = true;
    if (o.cancel !== false) opts.onCancel = () => calls.push(['cancel']);
    mountPicker(box, opts);
  },
};
(window as unknown as { t: typeof t }).t = t;
