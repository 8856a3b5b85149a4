// The card's show plus render for a bare epoch, in Chromium. Goal: median under 5 ms.
import { buildPage, launch, openPage } from '../test/browser/harness.ts';
import { report } from './measure.ts';

const GOAL_US = 5000;
const browser = await launch();
try {
  const url = await buildPage('test/browser/pages/card.ts');
  const { page, context } = await openPage(browser, url, { timezoneId: 'Europe/Berlin' });
  await page.evaluate(() =>
    (window as any).t.make({ settings: { extraZones: ['UTC', 'Asia/Tokyo'] } }),
  );
  const figures = await page.evaluate(() => {
    const t = (window as any).t;
    const card = document.querySelector('marlowen-card')!;
    const texts = ['1730793600', '1730793601', '1730793602', '1730793603'];
    // Each round: show (parse, format, replace the markup), then force style and layout so the
    // figure includes the browser's own rendering work, not just the script.
    const round = (i: number) => {
      t.show(texts[i % texts.length]);
      card.shadowRoot!.querySelector('.card')!.getBoundingClientRect();
    };
    for (let i = 0; i < 50; i++) round(i);
    const times: number[] = [];
    // The browser's clock is coarse, so time batches of ten and take each batch's mean.
    for (let b = 0; b < 60; b++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) round(i);
      times.push((performance.now() - t0) / 10);
    }
    times.sort((a, b) => a - b);
    return {
      median: times[Math.floor(times.length / 2)]!,
      p90: times[Math.floor(times.length * 0.9)]!,
    };
  });
  console.log('result card in Chromium (headless, Debian build)');
  report('card show + render, bare epoch (median)', figures.median * 1000, GOAL_US);
  report('card show + render, bare epoch (90th pct)', figures.p90 * 1000);
  await context.close();
} finally {
  await browser.close();
}
