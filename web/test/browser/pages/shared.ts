// Test page: the shared classes on a settings-style form and a few controls.
import { tokensCss } from '../../../src/ui/tokens.ts';
import { UI_CSS } from '../../../src/ui/ui-css.ts';

const style = document.createElement('style');
style.textContent = tokensCss(':root') + UI_CSS;
document.head.append(style);
document.body.innerHTML =
  '<div id="form" class="et-set" style="width:600px"><div class="et-set-group"><h2>Reading</h2>' +
  '<div class="et-set-row" id="seg-row"><div class="et-set-label">Clock<small>Explanation</small></div>' +
  '<div class="et-seg"><button aria-pressed="true">24-hour</button><button aria-pressed="false">12-hour</button></div></div>' +
  '<div class="et-set-row" id="select-row"><div class="et-set-label">Zone</div><button class="et-select">Berlin</button></div>' +
  '</div></div>';
