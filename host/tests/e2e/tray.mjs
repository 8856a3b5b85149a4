// The program's tray icon as a user finds it on the desktop's tray, and its menu.

import { click } from './pointer.mjs';
import { sleep, waitFor } from './harness.mjs';

/** The program's tray icon: the window with its name and process that holds no page. */
export async function trayIcon(desktop, app) {
  for (const id of await desktop.windowsOf('^Marlowen$')) {
    if (Object.values(app.windows).includes(id)) continue;
    const pid = await desktop.prop(id, '_NET_WM_PID');
    if (pid.includes(`= ${app.process.pid}`) || pid === '' || pid.includes('not found')) {
      const info = await desktop.info(id);
      // The icon's tooltip bears the program's name too, and comes under a pointer left on
      // the tray by an earlier test.
      if (info.mapped && !info.overrideRedirect) return { id, ...info };
    }
  }
  return undefined;
}

/** Opens the tray menu with the right button and picks the `position`th entry (1-based, separators not counted). */
export async function chooseFromTrayMenu(desktop, app, position) {
  const icon = await waitFor(() => trayIcon(desktop, app), 'the tray icon');
  await click(desktop, { x: icon.x + icon.w / 2, y: icon.y + icon.h / 2 }, 3);
  await waitFor(async () => {
    for (const id of await desktop.windowsOf('', '--pid', String(app.process.pid))) {
      if ((await desktop.prop(id, '_NET_WM_WINDOW_TYPE')).includes('POPUP_MENU')) {
        if ((await desktop.info(id)).mapped) return true;
      }
    }
    return false;
  }, 'the tray menu');
  await sleep(150);
  const keys = Array(position).fill('Down');
  await desktop.x('xdotool', 'key', '--delay', '60', ...keys, 'Return');
}
