// The card on a desktop whose compositing manager comes and goes while the program runs: with one,
// the card floats on a clear margin; without one, clear pixels would be drawn black, so the card
// is drawn opaque with its corners cut, and what lies behind them stays visible.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { useDesktop, sleep, waitFor } from './harness.mjs';
import { click } from './pointer.mjs';

const { desktop, home, launch } = useDesktop();

// Where the shortcut's card comes up: below the pointer, over the terminal that fills the screen.
const POINTER = { x: 300, y: 120 };
// The card's width without and with the clear margin around it.
const CARD_WIDTH = 372;
const MARGIN_WIDTH = 400;

/** Where screenshots go to be looked at, when asked for. */
const shot = (name) =>
  process.env.MARLOWEN_E2E_SHOTS ? join(process.env.MARLOWEN_E2E_SHOTS, name) : undefined;

const distance = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));

/** Pixels just inside each corner of the window: outside the card's rounded outline. */
function corners(card) {
  const left = card.x + 1;
  const right = card.x + card.w - 2;
  const top = card.y + 1;
  const bottom = card.y + card.h - 2;
  return [
    [left, top],
    [right, top],
    [left, bottom],
    [right, bottom],
  ];
}

async function showCard(app, terminal) {
  await desktop.activate(terminal);
  await desktop.x('xdotool', 'mousemove', `${POINTER.x}`, `${POINTER.y}`);
  await desktop.x('xdotool', 'key', 'alt+shift+e');
  try {
    await app.waitMapped('card', true, 10000);
  } catch (e) {
    const focused = (await desktop.activeWindow()) === terminal ? 'the terminal' : 'another window';
    throw new Error(
      `${e.message}; ${focused} had the focus; the program said:\n${app.errorsSince()}`,
    );
  }
  // The entrance animation, and a resize after the first layout.
  await sleep(1200);
  return app.info('card');
}

async function hideCard(app) {
  await click(desktop, { x: 1200, y: 760 });
  await app.waitMapped('card', false, 10000);
}

test(
  'the card keeps what lies behind its corners visible, with the compositor on, off and on again',
  { timeout: 300000 },
  async () => {
    const terminal = await desktop.terminal(
      Array.from({ length: 40 }, (_, i) => `${i} ${'timestamps '.repeat(12)}`),
      'xterm',
      '170x56+0+0',
    );
    await desktop.x('bash', '-c', "printf '1730793600' | xclip -selection primary >/dev/null 2>&1");
    await waitFor(
      async () => (await desktop.x('xclip', '-o', '-selection', 'primary')) === '1730793600',
      'xclip to own PRIMARY',
    );
    const app = await launch(home());
    await app.waitMapped('welcome');
    const started = app.errorsSince();
    await desktop.activate(terminal);
    await sleep(500);
    const behind = await desktop.screenPixels(shot('compositor-behind.png'));

    const check = async (name, width, tolerance) => {
      // The program hears of the compositor's coming or going a moment after the window
      // manager's restart: until then the card is drawn the old way.
      let card;
      const end = Date.now() + 20000;
      for (;;) {
        card = await showCard(app, terminal);
        if (card.w === width || Date.now() > end) break;
        await hideCard(app);
      }
      const screen = await desktop.screenPixels(shot(`compositor-${name}.png`));
      assert.equal(card.w, width, `${name}: the card's width`);
      for (const [x, y] of corners(card)) {
        const seen = screen.at(x, y);
        const expected = behind.at(x, y);
        assert.ok(
          distance(seen, expected) <= tolerance,
          `${name}: at ${x},${y} the screen shows ${seen}, behind the card lies ${expected}`,
        );
      }
      await hideCard(app);
    };

    // A compositor blends the margin's faint shadow over what lies behind.
    await check('composited', MARGIN_WIDTH, 24);
    await desktop.startWindowManager(false);
    await check('opaque', CARD_WIDTH, 0);
    await desktop.startWindowManager(true);
    await check('composited-again', MARGIN_WIDTH, 24);

    assert.doesNotMatch(app.errorsSince(started), /CRITICAL/);
    await app.stop();
  },
);
