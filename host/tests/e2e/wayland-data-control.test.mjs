// The data-control reader's own tests, run inside headless Sway as the session's user: the pipe
// a selection's owner writes into, and an owner that announces thousands of types.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { PROGRAM } from './harness.mjs';
import { SwayDesktop } from './wayland.mjs';

const desktop = new SwayDesktop();
before(() => desktop.open());
after(() => desktop.stop());

test('the data-control reader against Sway', async () => {
  // Where the session's user may run it, whatever the build folder's rights.
  const binary = join(desktop.root, 'marlowen_wayland_tests');
  copyFileSync(join(dirname(PROGRAM), 'marlowen_wayland_tests'), binary);
  chmodSync(binary, 0o755);
  let output;
  try {
    output = await desktop.as(binary);
  } catch (error) {
    assert.fail(`${error.message}\n${error.stdout ?? ''}`);
  }
  assert.doesNotMatch(output, /SKIPPED/);
  assert.match(output, /\[ {2}PASSED {2}\] 2 tests/);
});
