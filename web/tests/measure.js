// Figures for the browser build in headless Chromium with SwiftShader (not a test; nothing is
// asserted): the time from opening the page to the menu, and on the menu and a model's colouring
// screen the time between frames and the time the game's frame itself takes (the main loop's
// callback, without the browser's compositing). node measure.js
import { serve, launch, phone, open, statesUntil } from './browser.js';

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Over `seconds`: the intervals between animation frames and the game's frame callbacks' times.
async function frameTimes(page, seconds) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const intervals = [], frames = [];
    let started = 0;
    window.Module.preMainLoop = () => { started = performance.now(); };
    window.Module.postMainLoop = () => { frames.push(performance.now() - started); };
    let last = performance.now();
    const end = last + ms;
    function tick(now) {
      intervals.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(tick); else resolve({ intervals, frames });
    }
    requestAnimationFrame(tick);
  }), seconds * 1000);
}

const { server, base } = await serve();
const browser = await launch();
for (const [screen, script] of [['menu', 'idle-menu'], ['colouring screen', 'idle-colouring']]) {
  const context = await browser.newContext(phone);
  const started = Date.now();
  const run = await open(context, base, `?script=scripts/${script}.script`);
  await statesUntil(run, 1);
  if (screen === 'menu')
    console.log(`web: the menu ${Date.now() - started} ms after the page opened (its loading window lasts 120 frames)`);
  const { intervals, frames } = await frameTimes(run.page, 5);
  console.log(`web: ${screen}: ${intervals.length} frames in 5 s, ${median(intervals).toFixed(1)} ms apart; ` +
              `the game's frame ${median(frames).toFixed(2)} ms (median)`);
  await context.close();
}
await browser.close();
server.close();
