// The settings form alone, with an owner that applies each patch at once as the popup does.
import { mountSettings } from '../../../../src/ui/settings-form.ts';
import { cleanSettings } from '../../../../src/ui/settings-model.ts';
import { tokensCss } from '../../../../src/ui/tokens.ts';
import { UI_CSS } from '../../../../src/ui/ui-css.ts';

const w = window as unknown as { __initial?: unknown; __patches: unknown[] };
w.__patches = [];
const style = document.createElement('style');
style.textContent =
  tokensCss(':root') + UI_CSS + 'body{font-family:var(--ov-font-sans);margin:16px}';
document.head.append(style);
const app = document.createElement('div');
app.id = 'app';
document.body.append(app);
let record = cleanSettings(w.__initial);
const form = mountSettings(app, {
  settings: record,
  onChange: (patch) => {
    w.__patches.push(patch);
    record = cleanSettings({ ...record, ...patch });
    form.update(record);
  },
});
