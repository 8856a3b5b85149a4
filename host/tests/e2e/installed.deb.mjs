// The installed Debian package as a new user meets it: /usr/bin/marlowen in a fresh home on the
// virtual desktop, started by hand and through its desktop entry, then the package removed.
// Run by scripts/test-deb once the package is installed; it removes the package itself.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { existsSync, lstatSync, readFileSync, readdirSync, readlinkSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { useDesktop, readText, waitFor, PROGRAM } from './harness.mjs';
import { trayIcon } from './tray.mjs';

const run = promisify(execFile);
const { desktop, home: freshHome, launch } = useDesktop();
const ID = 'dev.ostravel.marlowen';

/** Every file below `dir` with its bytes and time of change. */
function snapshot(dir, into = new Map()) {
  if (!existsSync(dir)) return into;
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    const stat = lstatSync(path);
    if (stat.isDirectory()) snapshot(path, into);
    else if (stat.isFile())
      into.set(path, `${stat.mtimeMs} ${readFileSync(path).toString('base64')}`);
  }
  return into;
}

/** The icon theme's folders that hold the icon, as the freedesktop icon lookup walks them. */
function iconFolders() {
  const index = readFileSync('/usr/share/icons/hicolor/index.theme', 'utf8');
  const listed = new Set(/^Directories=(.*)$/m.exec(index)[1].split(','));
  const found = [];
  for (const folder of listed) {
    for (const ext of ['png', 'svg']) {
      const file = `/usr/share/icons/hicolor/${folder}/${ID}.${ext}`;
      if (existsSync(file)) found.push({ folder, file });
    }
  }
  return found;
}

test(
  'installed: a first start in a new home, the desktop entry and the icon, then removal',
  { timeout: 300000 },
  async () => {
    assert.equal(PROGRAM, '/usr/bin/marlowen');
    const packaged = (await run('dpkg-query', ['-L', 'marlowen'])).stdout
      .split('\n')
      .filter((path) => path && statSync(path).isFile());
    assert.ok(packaged.includes('/usr/bin/marlowen'), packaged.join('\n'));
    for (const program of ['/usr/lib/marlowen/marlowen', '/usr/lib/marlowen/marlowen-terminal']) {
      assert.ok(packaged.includes(program), packaged.join('\n'));
    }

    const home = freshHome();
    const app = await launch(home);
    await app.waitMapped('welcome');
    assert.equal(readText(home.settingsFile), '{}');
    await waitFor(() => trayIcon(desktop, app), 'the tray icon');
    // The command hands over to the desktop program in the same process.
    assert.equal(readlinkSync(`/proc/${app.process.pid}/exe`), '/usr/lib/marlowen/marlowen');

    // The desktop entry, found by its identifier as a menu finds it, starts the installed
    // program, which hands over to the running one: the popup comes up.
    const entry = readFileSync(`/usr/share/applications/${ID}.desktop`, 'utf8');
    assert.match(entry, /^Exec=marlowen$/m);
    assert.match(entry, new RegExp(`^Icon=${ID}$`, 'm'));
    await run('gtk-launch', [ID], { env: app.env, timeout: 30000 });
    await app.waitMapped('popup');

    // Its icon: an SVG and PNGs of each size, each in a folder the theme lists, each PNG of
    // its folder's size.
    const icons = iconFolders();
    assert.ok(
      icons.some(({ folder }) => folder === 'scalable/apps'),
      JSON.stringify(icons),
    );
    const pngs = icons.filter(({ file }) => file.endsWith('.png'));
    assert.ok(pngs.length >= 5, JSON.stringify(icons));
    for (const { folder, file } of pngs) {
      const size = readFileSync(file).readUInt32BE(16);
      assert.equal(folder, `${size}x${size}/apps`);
    }
    await app.stop();

    const before = snapshot(home.root);
    assert.ok(before.has(home.settingsFile));
    await run('apt-get', ['-o', 'DPkg::Lock::Timeout=600', 'remove', '-y', '-q', 'marlowen'], {
      env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
    });
    const left = packaged.filter((path) => existsSync(path));
    assert.deepEqual(left, []);
    const { stdout } = await run('find', ['/usr', '-name', '*marlowen*']);
    assert.equal(stdout, '');
    assert.deepEqual(snapshot(home.root), before);
  },
);
