import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Browser } from 'playwright-core';
import { launch, resultPath } from '../harness.ts';
import {
  FAKE_ACCOUNT_BASE,
  openHostPage,
  waitForCall,
  type HostConfig,
  type HostPage,
} from './fake-host.ts';
import { DEFAULTS } from '../../../src/ui/settings-model.ts';

let browser: Browser;
before(async () => {
  browser = await launch();
});
after(() => browser?.close());

// 2024-11-05T12:00:00Z
const NOW = Date.UTC(2024, 10, 5, 12);

// The account page on the service the host names, not on a copy the page keeps.
const MANAGE_URL = `${FAKE_ACCOUNT_BASE}/account/marlowen`;

const DEFAULT_RECORD = { ...DEFAULTS, extraZones: [...DEFAULTS.extraZones] };

async function open(
  host: HostConfig = {},
  opts: { colorScheme?: 'light' | 'dark'; locale?: string } = {},
): Promise<HostPage> {
  const hp = await openHostPage(browser, 'popup', {
    time: NOW,
    viewport: { width: 380, height: 600 },
    host,
    ...opts,
  });
  await hp.page.locator('.et-pop').waitFor();
  return hp;
}

async function lastSettings(hp: HostPage): Promise<Record<string, unknown>> {
  const c = await waitForCall(hp, 'set_settings');
  return c.args!['value'] as Record<string, unknown>;
}

test('start: settings, version, account, a sync without waiting, then the asked view', async () => {
  const hp = await open({ popupView: 'settings' });
  const cmds = (await hp.calls()).map((c) => c.cmd);
  assert.deepEqual(cmds.slice(0, 5), [
    'get_settings',
    'version',
    'account_status',
    'account_sync',
    'popup_view',
  ]);
  await hp.page.getByRole('button', { name: 'Back' }).waitFor();
  assert.match(
    await hp.page.locator('.et-pop-ft').innerText(),
    /Marlowen 0\.1\.2[\s\S]*by Ostravel/,
  );

  // each popup-view mounts afresh, on the settings view only for "settings" exactly
  for (const [payload, main] of [
    ['main', true],
    ['settings', false],
    ['Settings', true],
  ] as const) {
    await hp.emit('popup-view', payload);
    const field = hp.page.getByRole('textbox', { name: 'Timestamp or date' });
    if (main) {
      await field.waitFor();
      assert.equal(await field.inputValue(), '', payload);
    } else await hp.page.getByRole('button', { name: 'Back' }).waitFor();
  }
  assert.deepEqual(hp.errors, []);
  await hp.close();
});

test('a failing start command stops the popup and reports it', async () => {
  for (const cmd of ['get_settings', 'version', 'account_status', 'popup_view']) {
    const hp = await openHostPage(browser, 'popup', {
      time: NOW,
      host: { fail: { [cmd]: 'gone' } },
    });
    const log = await waitForCall(hp, 'js_log');
    assert.match(String(log.args!['msg']), /^unhandled: gone/, cmd);
    assert.equal(await hp.page.locator('.et-pop').count(), 0, cmd);
    await hp.close();
  }
});

test('the clock runs every 250 ms while the card keeps the moment of opening', async () => {
  const hp = await open();
  await hp.page.clock.pauseAt(NOW + 5_000);
  await hp.page.clock.runFor(250);
  const secs = hp.page.locator('.et-now-s .et-now-v');
  const ms = hp.page.locator('.et-now-ms .et-now-v');
  assert.equal(await secs.innerText(), String((NOW + 5_000) / 1000));
  assert.equal(await ms.innerText(), String(NOW + 5_250));
  const card = hp.page.locator('marlowen-card [role="dialog"]');
  const before = await card.innerText();
  assert.match(before, /13:00:00/, 'the moment of opening in Berlin');
  await hp.page.clock.runFor(3_000);
  assert.equal(await secs.innerText(), String((NOW + 8_000) / 1000));
  assert.equal(await card.innerText(), before, 'the snapshot, not a running clock');

  // copying stops the number for 1.2 s and says so
  await secs.click();
  const copy = await waitForCall(hp, 'write_clipboard');
  assert.deepEqual(copy.args, { text: String((NOW + 8_000) / 1000) });
  const unit = hp.page.locator('.et-now-s small');
  assert.equal(await unit.innerText(), 'copied');
  await hp.page.clock.runFor(1_000);
  assert.equal(await unit.innerText(), 'copied');
  assert.equal(await secs.innerText(), String((NOW + 8_000) / 1000));
  await hp.page.clock.runFor(500);
  assert.equal(await unit.innerText(), 'seconds');
  assert.equal(await secs.innerText(), String((NOW + 9_000) / 1000));

  // a failed copy changes nothing
  await hp.fail('write_clipboard', 'busy');
  await hp.page.locator('.et-now-ms').click();
  await waitForCall(hp, 'write_clipboard', (c) => String(c.args!['text']).length === 13);
  assert.equal(await hp.page.locator('.et-now-ms small').innerText(), 'ms');
  await hp.close();
});

test('typing converts, hides the hints and offers Clear; Clear brings the snapshot back', async () => {
  const hp = await open();
  const field = hp.page.getByRole('textbox', { name: 'Timestamp or date' });
  await field.waitFor();
  assert.ok(await field.evaluate((el) => el === document.activeElement), 'field has the focus');
  const hints = hp.page.locator('.et-hints');
  const clear = hp.page.getByRole('button', { name: 'Clear' });
  const card = hp.page.locator('marlowen-card [role="dialog"]');
  assert.equal(await clear.count(), 0);

  await field.pressSequentially('1730793600');
  assert.equal(await hints.isVisible(), false);
  assert.equal(await clear.count(), 1);
  assert.ok(await field.evaluate((el) => el === document.activeElement), 'focus kept while typing');
  assert.match(await card.innerText(), /Tuesday, November 5, 2024[\s\S]*09:00:00/);

  await field.fill('   ');
  assert.equal(await hints.isVisible(), true, 'blanks count as empty for the hints');
  // a render (back from the settings view) hides them for any text, as it shows Clear
  await hp.page.getByRole('button', { name: 'Settings' }).click();
  await hp.page.getByRole('button', { name: 'Back' }).click();
  assert.equal(await field.inputValue(), '   ');
  assert.equal(await hints.isVisible(), false, 'a render hides the hints for blanks');
  await clear.click();
  assert.equal(await field.inputValue(), '');
  assert.equal(await clear.count(), 0);
  assert.equal(await hints.isVisible(), true);
  assert.match(await card.innerText(), /13:00:00/);

  await hp.page.getByRole('button', { name: '2024年11月5日 16:00' }).click();
  assert.equal(await field.inputValue(), '2024年11月5日 16:00');
  assert.equal(await hints.isVisible(), false);
  assert.match(await card.innerText(), /16:00/);
  await hp.close();
});

test('footer: default zone when signed out, the account after an account event', async () => {
  const hp = await open({ settings: { zone: 'Asia/Tokyo' } });
  const footer = hp.page.locator('.et-pop-ft');
  assert.match(await footer.innerText(), /Default: Tokyo · UTC\+9[\s\S]*Sign in to sync/);
  await hp.emit('account', { signedIn: true, name: 'Ada Lovelace', email: 'ada@example.com' });
  await hp.page.getByText('Synced').waitFor();
  assert.match(await footer.innerText(), /A[\s\S]*Synced[\s\S]*ostravel\.dev\/account/);
  await hp.page.getByRole('button', { name: 'ostravel.dev/account' }).click();
  const open_ = await waitForCall(hp, 'open_url');
  assert.deepEqual(open_.args, { url: MANAGE_URL });
  await hp.close();
});

test('sign-in failures are shown unless they mention cancel', async () => {
  for (const [error, shown] of [
    ['The account service did not answer', true],
    ['Sign-in Cancelled', false],
    ['user CANCEL', false],
  ] as const) {
    const hp = await open({ fail: { sign_in: error } });
    const dialogs: string[] = [];
    hp.page.on('dialog', (d) => {
      dialogs.push(d.message());
      void d.dismiss();
    });
    await hp.page.getByRole('button', { name: 'Sign in to sync' }).click();
    await waitForCall(hp, 'sign_in');
    await hp.page.waitForTimeout(100);
    assert.deepEqual(dialogs, shown ? [error] : [], error);
    await hp.close();
  }
});

test('Escape hides the popup', async () => {
  const hp = await open();
  await hp.page.keyboard.press('Escape');
  await waitForCall(hp, 'hide_popup');
  await hp.close();
});

test('every control of the settings form sends the whole record', async () => {
  const hp = await open({ popupView: 'settings' }, { locale: 'en-GB' });
  const p = hp.page;
  const seg = (group: string, button: string) =>
    p.getByRole('group', { name: group }).getByRole('button', { name: button, exact: true });
  assert.match(await p.locator('.et-form').innerText(), /browser language \(4 May\)/);
  assert.equal(await seg('When you select a time', 'Only with Alt held').count(), 1);
  assert.match(
    await p.locator('.et-form').innerText(),
    /Shortcut Alt\+Shift\+E and the right-click/,
  );

  const steps: [string, string, Record<string, unknown>][] = [
    ['Bare numbers', 'µs', { numberUnit: 'us' }],
    ['04/05/2024 means', 'Apr 5', { dateOrder: 'MDY' }],
    ['Clock', '12-hour', { hour12: true }],
    ['When you select a time', 'Show the card', { trigger: 'instant' }],
    ['Appearance', 'Light', { theme: 'light' }],
    ['Clock', '12-hour', {}],
    ['Pop up in Chrome, Edge, Brave, Arc', 'On', { inBrowsers: true }],
  ];
  let want: Record<string, unknown> = { ...DEFAULT_RECORD };
  for (const [group, button, patch] of steps) {
    await hp.clearCalls();
    await seg(group, button).click();
    want = { ...want, ...patch };
    assert.deepEqual(await lastSettings(hp), want, `${group} → ${button}`);
    await p.waitForFunction(
      ([g, b]) =>
        [...document.querySelectorAll(`[aria-label="${g}"] button`)].some(
          (el) => el.textContent === b && el.getAttribute('aria-pressed') === 'true',
        ),
      [group, button] as const,
    );
  }

  // the default zone: pick Tokyo, then Auto
  await hp.clearCalls();
  await p.locator('[data-open="zone"]').click();
  await p.locator('input[aria-label="Search time zones"]').fill('Tokyo');
  await p.keyboard.press('Enter');
  want = { ...want, zone: 'Asia/Tokyo' };
  assert.deepEqual(await lastSettings(hp), want);
  await p.waitForFunction(() =>
    document.querySelector('[data-open="zone"]')?.textContent?.startsWith('Tokyo'),
  );
  await hp.clearCalls();
  await p.locator('[data-open="zone"]').click();
  await p.getByRole('option', { name: /Auto · Berlin/ }).click();
  want = { ...want, zone: 'auto' };
  assert.deepEqual(await lastSettings(hp), want);
  assert.match(await p.locator('[data-open="zone"]').innerText(), /^Auto · Berlin/);
  assert.deepEqual(hp.errors, []);
  await hp.close();
});

test('extra zones: at most four, removing brings Add back, re-adding moves to the end', async () => {
  const extraZones = ['UTC', 'Asia/Tokyo', 'Europe/London', 'America/New_York'];
  const hp = await open({ popupView: 'settings', settings: { extraZones } });
  const p = hp.page;
  const add = p.locator('[data-open="extra"]');
  assert.equal(await add.count(), 0, 'no add chip with four zones');
  await p.getByRole('button', { name: 'Remove Asia/Tokyo' }).click();
  assert.deepEqual((await lastSettings(hp))['extraZones'], [
    'UTC',
    'Europe/London',
    'America/New_York',
  ]);
  await add.waitFor();

  const pick = async (query: string) => {
    await hp.clearCalls();
    await add.click();
    await p.locator('input[aria-label="Search time zones"]').fill(query);
    await p.keyboard.press('Enter');
    return (await lastSettings(hp))['extraZones'];
  };
  assert.deepEqual(await pick('London'), ['UTC', 'America/New_York', 'Europe/London']);
  assert.deepEqual(await pick('Tokyo'), ['UTC', 'America/New_York', 'Europe/London', 'Asia/Tokyo']);
  await p.waitForFunction(() => !document.querySelector('[data-open="extra"]'));
  await hp.close();
});

test('the theme applies to the document at once', async () => {
  const hp = await open({ popupView: 'settings', settings: { theme: 'dark' } });
  const theme = () => hp.page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  assert.equal(await theme(), 'dark');
  const seg = hp.page.getByRole('group', { name: 'Appearance' });
  await seg.getByRole('button', { name: 'Light' }).click();
  assert.equal(await theme(), 'light');
  await seg.getByRole('button', { name: 'Auto' }).click();
  assert.equal(await theme(), null);
  await hp.emit('settings', { theme: 'dark' });
  await hp.page.waitForFunction(
    () => document.documentElement.getAttribute('data-theme') === 'dark',
  );
  await hp.close();
});

test('the computer block: Open at login when available, browsers switch, Quit', async () => {
  const hp = await open({ popupView: 'settings', autostart: false });
  const p = hp.page;
  const block = p.locator('.et-extra');
  await block.getByText('Open at login').waitFor();
  assert.match(await block.innerText(), /This computer/i);
  assert.match(await block.innerText(), /Marlowen 0\.1\.2\s*by Ostravel · ostravel\.dev/);
  // 18 px under the form; its buttons 30 px high with 12.5 px text
  const layout = await p.evaluate(() => {
    const form = document.querySelector('.et-form')!.getBoundingClientRect();
    const extra = document.querySelector('.et-extra')!.getBoundingClientRect();
    const buttons = [...document.querySelectorAll('.et-extra button')].map((b) => [
      b.getBoundingClientRect().height,
      getComputedStyle(b).fontSize,
    ]);
    return { gap: extra.top - form.bottom, buttons };
  });
  assert.equal(layout.gap, 18);
  assert.ok(layout.buttons.length >= 3);
  for (const b of layout.buttons) assert.deepEqual(b, [30, '12.5px']);
  const login = p.getByRole('group', { name: 'Open at login' });
  assert.equal(
    await login.getByRole('button', { name: 'Off' }).getAttribute('aria-pressed'),
    'true',
  );
  await hp.clearCalls();
  await login.getByRole('button', { name: 'On' }).click();
  await waitForCall(hp, 'set_autostart');
  await p.waitForFunction(
    () =>
      document
        .querySelector('[aria-label="Open at login"] [data-val="true"]')
        ?.getAttribute('aria-pressed') === 'true',
  );
  const cmds = (await hp.calls()).map((c) => c.cmd);
  assert.deepEqual(cmds, ['set_autostart', 'autostart_status', 'desktop_status']);
  assert.deepEqual((await hp.calls('set_autostart'))[0]!.args, { on: true });

  await p.getByRole('button', { name: 'Quit' }).click();
  await waitForCall(hp, 'quit');
  await hp.close();

  for (const autostart of ['fail', null] as const) {
    const hp2 = await open({ popupView: 'settings', autostart });
    await hp2.page.getByRole('button', { name: 'Quit' }).waitFor();
    assert.equal(await hp2.page.getByText('Open at login').count(), 0, String(autostart));
    await hp2.close();
  }
});

test('the computer block on Wayland: how to bind the shortcut, and the GNOME Shell helper', async () => {
  const hp = await open({
    popupView: 'settings',
    desktop: {
      session: 'gnome',
      shortcut: 'command',
      cardCommand: "'/opt/my apps/marlowen' --card",
      helper: 'missing',
    },
  });
  const p = hp.page;
  const block = p.locator('.et-extra');
  await block.getByRole('button', { name: 'Install' }).waitFor();
  assert.match(
    await block.innerText(),
    /install the GNOME Shell helper below, or add a custom shortcut in Settings › Keyboard › View and Customize Shortcuts: command '\/opt\/my apps\/marlowen' --card, keys Alt\+Shift\+E/,
  );
  await p.getByRole('button', { name: 'Copy command' }).click();
  await waitForCall(hp, 'write_clipboard');
  assert.deepEqual((await hp.state()).clipboard, ["'/opt/my apps/marlowen' --card"]);
  await p.getByRole('button', { name: 'Install' }).click();
  await waitForCall(hp, 'install_desktop_helper');
  await block.getByText('Log out and back in to start it').waitFor();
  assert.equal(await p.getByRole('button', { name: 'Install' }).count(), 0);
  // The state reads as a line of its own under the explanation, not as a column a word wide.
  const note = await p.evaluate(() => {
    const span = document.querySelector('.et-extra .et-set-note')!;
    const label = span.parentElement!.querySelector('.et-set-label')!.getBoundingClientRect();
    const box = span.getBoundingClientRect();
    // The text's own boxes, one a line: the span itself is a single flex item's box.
    const text = document.createRange();
    text.selectNodeContents(span);
    return {
      lines: text.getClientRects().length,
      below: box.top >= label.bottom,
      left: box.left - label.left,
    };
  });
  assert.deepEqual(note, { lines: 1, below: true, left: 0 });
  await block.locator('.et-set-note').scrollIntoViewIfNeeded();
  await p.screenshot({ path: resultPath('popup-settings-gnome-helper-installed.png') });
  await hp.close();

  // Which way the shortcut works, said where it is not plain; the helper's row only on GNOME.
  const command = { cardCommand: 'marlowen --card' };
  for (const [desktop, has, lacks] of [
    [
      { session: 'x11', shortcut: 'global', ...command },
      [],
      [/Keyboard shortcut/, /GNOME Shell helper/],
    ],
    [
      { session: 'sway', shortcut: 'command', helper: 'missing', ...command },
      [/bindsym Mod1\+Shift\+e exec marlowen --card/],
      [/GNOME Shell helper/],
    ],
    [
      { session: 'kde', shortcut: 'portal', ...command },
      [
        /Keyboard shortcut\s*Alt\+Shift\+E opens the card in every app: your desktop passes it to Marlowen\.\s*On/,
      ],
      [/Copy command/, /GNOME Shell helper/],
    ],
    [
      { session: 'gnome', shortcut: 'helper', helper: 'active', ...command },
      [/the GNOME Shell helper passes it to Marlowen/, /and makes Alt\+Shift\+E work in every app/],
      [/Copy command/],
    ],
    [
      { session: 'gnome', shortcut: 'portal', helper: 'active', ...command },
      [/your desktop passes it to Marlowen/, /GNOME Shell helper/],
      [/makes Alt\+Shift\+E work/],
    ],
    [
      { session: 'gnome', shortcut: 'command', helper: 'installed', ...command },
      [/log out and back in to start the GNOME Shell helper, or add a custom shortcut/],
      [/install the GNOME Shell helper/],
    ],
    [
      { session: 'gnome', shortcut: 'command', helper: 'active', ...command },
      [/To use it everywhere, add a custom shortcut/],
      [/install the GNOME Shell helper/],
    ],
    [
      { session: 'kde', shortcut: 'portal', busName: 'taken', ...command },
      [/Another program holds Marlowen's name on the session bus\D*Not in use/],
      [/GNOME Shell helper/],
    ],
    [
      {
        session: 'gnome',
        shortcut: 'command',
        helper: 'unavailable',
        busName: 'taken',
        ...command,
      },
      [/Desktop helpers/],
      [/GNOME Shell helper/],
    ],
  ] as const) {
    const hp2 = await open({ popupView: 'settings', desktop });
    await hp2.page.getByRole('button', { name: 'Quit' }).waitFor();
    await hp2.page.waitForFunction(() =>
      (
        window as unknown as { __fakeHost: { state: { calls: { cmd: string }[] } } }
      ).__fakeHost.state.calls.some((c) => c.cmd === 'desktop_status'),
    );
    const text = await hp2.page.locator('.et-extra').innerText();
    const name = JSON.stringify(desktop);
    for (const re of has) assert.match(text, re, name);
    for (const re of lacks) assert.doesNotMatch(text, re, name);
    await hp2.close();
  }
});

test('account block: sign in when signed out; manage and sign out when signed in', async () => {
  const hp = await open({ popupView: 'settings' });
  const p = hp.page;
  assert.match(await p.locator('.et-account').innerText(), /Use the same settings everywhere/);
  await p.getByRole('button', { name: 'Continue with Google' }).click();
  await waitForCall(hp, 'sign_in');
  await hp.emit('account', { signedIn: true, name: 'Ada', email: 'ada@example.com' });
  await p.getByText('ada@example.com').waitFor();
  await p.getByRole('button', { name: 'Manage on ostravel.dev' }).click();
  assert.deepEqual((await waitForCall(hp, 'open_url')).args, { url: MANAGE_URL });
  await p.getByRole('button', { name: 'Sign out' }).click();
  await waitForCall(hp, 'sign_out');
  await hp.close();
});

test('screenshots of both views in light and dark', async () => {
  for (const colorScheme of ['light', 'dark'] as const) {
    for (const view of ['main', 'settings']) {
      const hp = await open({ popupView: view, autostart: true }, { colorScheme });
      if (view === 'main') {
        await hp.page.waitForTimeout(300);
        await hp.page.screenshot({ path: resultPath(`popup-main-empty-${colorScheme}.png`) });
        await hp.page.getByRole('textbox', { name: 'Timestamp or date' }).fill('1730793600');
      }
      await hp.page.waitForTimeout(300);
      await hp.page.screenshot({ path: resultPath(`popup-${view}-${colorScheme}.png`) });
      if (view === 'settings') {
        await hp.page.locator('.et-account').scrollIntoViewIfNeeded();
        await hp.page.screenshot({ path: resultPath(`popup-${view}-end-${colorScheme}.png`) });
      }
      assert.deepEqual(hp.errors, []);
      await hp.close();
    }
  }
});

test('"Make default" in the card changes the footer at once', async () => {
  const hp = await open();
  const p = hp.page;
  await p.getByRole('textbox', { name: 'Timestamp or date' }).fill('1730793600');
  await p.locator('marlowen-card [data-act="zone"][data-zone="UTC"]').click();
  await p.locator('marlowen-card [data-act="make-default"]').click();
  assert.equal((await lastSettings(hp))['zone'], 'UTC');
  assert.match(await p.locator('.et-pop-ft').innerText(), /Default: UTC · UTC/);
  await hp.close();
});

test('with the field empty, a re-reading settings change shows the moment of the change', async () => {
  const hp = await open();
  const p = hp.page;
  const card = p.locator('marlowen-card [role="dialog"]');
  await card.waitFor();
  await p.clock.pauseAt(NOW + 120_000);
  assert.match(await card.innerText(), /13:00:0\d/);
  await hp.emit('settings', { zone: 'Asia/Tokyo' });
  await p.waitForTimeout(100);
  // 12:02 UTC, the moment of the change, in Tokyo
  assert.match(await card.innerText(), /21:02:00/);
  await hp.close();
});

test('only on macOS the computer block asks about the accessibility permission', async () => {
  for (const [platform, ax, want] of [
    ['Win32', true, 'none'],
    ['Linux x86_64', false, 'none'],
    ['MacIntel', true, 'allowed'],
    ['MacIntel', false, 'button'],
  ] as const) {
    const hp = await open({ popupView: 'settings', platform, ax });
    await hp.page.getByRole('button', { name: 'Quit' }).waitFor();
    const text = await hp.page.locator('.et-extra').innerText();
    const label = `${platform} ax=${ax}`;
    assert.equal(text.includes('Read selections in other apps'), want !== 'none', label);
    assert.equal(text.includes('Allowed'), want === 'allowed', label);
    const cmds = (await hp.calls()).map((c) => c.cmd);
    assert.equal(cmds.includes('ax_status'), want !== 'none', label);
    if (want === 'button') {
      await hp.page.getByRole('button', { name: 'Open System Settings' }).click();
      await waitForCall(hp, 'open_ax_settings');
    }
    await hp.close();
  }
});

test('a save keeps the members of the record that this version does not know', async () => {
  const hp = await open({
    popupView: 'settings',
    settings: { theme: 'dark', laterKey: { on: 1 } },
  });
  const p = hp.page;
  await p.getByRole('group', { name: 'Clock' }).getByRole('button', { name: '12-hour' }).click();
  const saved = await lastSettings(hp);
  assert.equal(saved['hour12'], true);
  assert.equal(saved['theme'], 'dark');
  assert.deepEqual(saved['laterKey'], { on: 1 });
  await hp.close();
});
