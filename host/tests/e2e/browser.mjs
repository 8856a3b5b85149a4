// A default web browser for the tests: it only writes down each address it is asked to open.

import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/** Registers the stand-in as the home's handler of http and https; returns its record file. */
export function standInBrowser(home) {
  const opened = join(home.root, 'opened.txt');
  const script = join(home.root, 'stand-in-browser');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(home.XDG_DATA_HOME, 'applications'), { recursive: true });
  writeFileSync(
    join(home.XDG_DATA_HOME, 'applications', 'stand-in-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=${script} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n',
  );
  writeFileSync(
    join(home.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n' +
      'x-scheme-handler/https=stand-in-browser.desktop\n',
  );
  return opened;
}
