// The user's hand for the selection tests, the demo and the benchmarks: where a character of a
// terminal lies on the screen, and clicks and drags made through XTest (xdotool).

/** The screen point in the middle of a character cell of a 100 x 24 terminal. */
export async function cell(desktop, terminal, row, column) {
  const t = await desktop.info(terminal);
  const border = 2; // xterm's internal border
  const cw = (t.w - 2 * border) / 100;
  const ch = (t.h - 2 * border) / 24;
  return {
    x: Math.round(t.x + border + (column + 0.5) * cw),
    y: Math.round(t.y + border + (row + 0.5) * ch),
  };
}

export async function click(desktop, { x, y }, button = 1) {
  await desktop.x('xdotool', 'mousemove', `${x}`, `${y}`, 'click', `${button}`);
}

/** Turns the wheel down over the point, far enough to reach the end of the popup's views. */
export async function scrollToEnd(desktop, { x, y }) {
  await desktop.x('xdotool', 'mousemove', `${x}`, `${y}`);
  await desktop.x('xdotool', 'click', '--repeat', '30', '--delay', '5', '5');
}

export async function doubleClick(desktop, { x, y }) {
  await desktop.x(
    'xdotool',
    'mousemove',
    `${x}`,
    `${y}`,
    'click',
    '--repeat',
    '2',
    '--delay',
    '80',
    '1',
  );
}

/** At a hand's pace: raw button events carry no position, so the watcher asks the server where
 * the pointer is when it handles each one. */
export async function drag(desktop, from, to) {
  const mid = { x: Math.round((from.x + to.x) / 2), y: from.y };
  const steps = [
    ['mousemove', from],
    ['mousedown'],
    ['mousemove', mid],
    ['mousemove', to],
    ['mouseup'],
  ];
  const args = steps.flatMap(([verb, p]) => [
    verb,
    ...(p ? [`${p.x}`, `${p.y}`] : ['1']),
    'sleep',
    '0.04',
  ]);
  await desktop.x('xdotool', ...args);
}
