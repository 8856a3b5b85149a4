// Small DOM helpers shared by every component: escaping, the copy hook, click dispatch.

const ESC: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** The value as text, safe for element content and quoted attribute values. */
export function esc(value: unknown): string {
  if (value === undefined || value === null) return '';
  return String(value).replace(/[&<>"']/g, (c) => ESC[c] ?? c);
}

type CopyHook = (text: string) => Promise<boolean> | boolean;

/**
 * Every copy goes through the window's one global hook; it answers true once the text reached
 * the system clipboard. A missing or failing hook counts as a failed copy.
 */
export async function copyText(text: string): Promise<boolean> {
  const hook = (globalThis as { __MARLOWEN_COPY__?: CopyHook }).__MARLOWEN_COPY__;
  if (typeof hook !== 'function') return false;
  try {
    return (await hook(text)) === true;
  } catch {
    return false;
  }
}

/** The nearest element at or above the event's target that carries `data-act`, within root. */
export function actionTarget(ev: Event, root: Node): HTMLElement | undefined {
  for (const node of ev.composedPath()) {
    if (node === root) return undefined;
    if (node instanceof HTMLElement && node.dataset['act'] !== undefined) return node;
  }
  return undefined;
}
