// The few things every window script does to its own document.

export function addStyle(css: string): HTMLStyleElement {
  const style = document.createElement('style');
  style.textContent = css;
  document.head.appendChild(style);
  return style;
}

/** The window's theme: "auto" leaves it to the operating system. */
export function applyDocumentTheme(theme: string): void {
  const root = document.documentElement;
  if (theme === 'light' || theme === 'dark') root.setAttribute('data-theme', theme);
  else root.removeAttribute('data-theme');
}

export function appContainer(): HTMLElement {
  const app = document.getElementById('app');
  if (!app) throw new Error('page has no #app container');
  return app;
}
