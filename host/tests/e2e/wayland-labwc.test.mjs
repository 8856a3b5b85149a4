// Under labwc, a wlroots compositor with data control and no IPC that the program knows (as
// wayfire, river and others): the selection comes through data control, and nothing tells the
// program where the pointer or the selection is. The pill and the card must still stand where a
// user looks, never in a fixed corner of the screen far from the selection.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { makeHome, sleep } from './harness.mjs';
import {
  LABWC_TERMINAL,
  LabwcDesktop,
  assertCardCommand,
  useSession,
  waitCard,
} from './wayland.mjs';

const skip = LabwcDesktop.available ? false : 'needs labwc';
const { desktop, launch } = skip ? {} : useSession(makeHome, LabwcDesktop);
const shotsDir = process.env.MARLOWEN_E2E_SHOTS || tmpdir();
const name = `labwc-${LabwcDesktop.version?.join('.')}`;

// Every line the same, so that a double-click on any of them selects the epoch.
const LINES = Array.from({ length: 6 }, () => '1730793600 1730793600 1730793600');

async function scene() {
  const app = await launch({});
  // The card's page is given the time a loaded machine takes to load it.
  await sleep(6000);
  await desktop.foot(LINES);
  return app;
}

test(
  'a double-click on an epoch in a native terminal shows the pill near it',
  { skip },
  async () => {
    const app = await scene();
    const click = { x: LABWC_TERMINAL.x + 30, y: LABWC_TERMINAL.y + 60 };
    await desktop.doubleClick(click);
    const pill = await waitCard(app, 15000);
    assert.equal(await desktop.as('wl-paste', '--primary', '--no-newline'), '1730793600');
    assert.ok(pill.w < 100 && pill.h < 100, `a small pill: ${JSON.stringify(pill)}`);
    // Taken before the place is judged: the picture shows where it stood.
    await sleep(1000);
    await desktop.screenshot(join(shotsDir, `marlowen-${name}-pill.png`));
    const distance = Math.hypot(pill.x - click.x, pill.y - click.y);
    assert.ok(
      distance < 300,
      `the pill ${JSON.stringify(pill)} stands ${Math.round(distance)} px from the selection at ` +
        JSON.stringify(click),
    );
  },
);

test('marlowen --card shows the whole card on the screen', { skip }, async () => {
  const app = await scene();
  await desktop.selectPrimary('2024-11-05T08:00:00Z');
  await sleep(500);
  const card = await assertCardCommand(app);
  const screen = await desktop.outputSize();
  assert.ok(
    card.x >= 0 &&
      card.y >= 0 &&
      card.x + card.w <= screen.width &&
      card.y + card.h <= screen.height,
    `the card ${JSON.stringify(card)} on the screen ${JSON.stringify(screen)}`,
  );
  await desktop.screenshot(join(shotsDir, `marlowen-${name}-card.png`));
});
