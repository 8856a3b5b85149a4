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

// Nothing on this desktop tells where a native window's selection is, and XWayland sees the
// pointer only over its own windows: the pill stands mid-screen, where a user looks, never in a
// corner. Each corner is this far from it at the least.
const FAR_FROM_CORNERS = 200;

function assertWhereAUserLooks(box, screen, what) {
  const corners = [
    [0, 0],
    [screen.width, 0],
    [0, screen.height],
    [screen.width, screen.height],
  ];
  const near = Math.min(
    ...corners.map(([x, y]) => Math.hypot(box.x + box.w / 2 - x, box.y + box.h / 2 - y)),
  );
  assert.ok(near > FAR_FROM_CORNERS, `${what} ${JSON.stringify(box)} stands in a corner`);
  assert.ok(
    Math.abs(box.x + box.w / 2 - screen.width / 2) < 40,
    `${what} ${JSON.stringify(box)} is not across the middle of ${JSON.stringify(screen)}`,
  );
}

test(
  'a double-click on an epoch in a native terminal shows the pill where a user looks',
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
    assertWhereAUserLooks(pill, await desktop.outputSize(), 'the pill');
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
  assertWhereAUserLooks(card, screen, 'the card');
  await desktop.screenshot(join(shotsDir, `marlowen-${name}-card.png`));
});
