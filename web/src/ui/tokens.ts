// The design tokens as style text, for a whole document (":root") or one component (":host").
import { BASE_TOKENS, DARK_TOKENS, LIGHT_TOKENS } from './gen/tokens.ts';

export { BASE_TOKENS, DARK_TOKENS, LIGHT_TOKENS };

export type TokenScope = ':root' | ':host';

const decls = (rows: ReadonlyArray<readonly [string, string]>): string =>
  rows.map(([k, v]) => `${k}:${v};`).join('');

/**
 * Four rules: the scope with the base and light tokens; the dark tokens when the system prefers
 * dark and the scope is not forced light; then the forced dark and forced light schemes. A forced
 * scheme also sets the matching `color-scheme`, so scroll bars and form controls follow it.
 */
export function tokensCss(scope: TokenScope): string {
  const when = (cond: string): string => (scope === ':host' ? `:host(${cond})` : `:root${cond}`);
  const notLight =
    scope === ':host' ? ':host(:not([data-theme="light"]))' : ':root:not([data-theme="light"])';
  return (
    `${scope}{color-scheme:light dark;${decls(BASE_TOKENS)}${decls(LIGHT_TOKENS)}}\n` +
    `@media (prefers-color-scheme: dark){${notLight}{${decls(DARK_TOKENS)}}}\n` +
    `${when('[data-theme="dark"]')}{color-scheme:dark;${decls(DARK_TOKENS)}}\n` +
    `${when('[data-theme="light"]')}{color-scheme:light;${decls(LIGHT_TOKENS)}}\n`
  );
}
