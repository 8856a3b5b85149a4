// Test page: the tokens once on the document root and once inside a component's shadow root.
import { tokensCss } from '../../../src/ui/tokens.ts';
import { icon } from '../../../src/ui/icons.ts';

const style = document.createElement('style');
style.textContent = tokensCss(':root');
document.head.append(style);

const host = document.createElement('div');
host.id = 'comp';
const root = host.attachShadow({ mode: 'open' });
root.innerHTML = `<style>${tokensCss(':host')}</style><span id="probe">${icon(48, 'probe')}</span>`;
document.body.append(host);

(window as unknown as Record<string, unknown>)['tokenOf'] = (
  where: 'root' | 'comp',
  name: string,
) => {
  const el = where === 'root' ? document.documentElement : host;
  return getComputedStyle(el).getPropertyValue(name).trim();
};
