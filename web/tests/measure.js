// Figures for the browser build in headless Chromium with SwiftShader (not a test; nothing is
// asserted): the time from opening the page to the menu, and the time between frames on the menu
// and on a model's colouring screen. node measure.js
import { serve, launch, phone, open, statesUntil } from './browser.js';

async function frameTimes(page, seconds) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const end = last + ms;
    function tick(now) {
      times.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(tick); else resolve(times.sort((a, b) => a - b));
    }
    requestAnimationFrame(tick);
  }), seconds * 1000);
}

const { server, base } = await serve();
const browser = await launch();
const context = await browser.newContext(phone);
const started = Date.now();
const run = await open(context, base, '?script=scripts/idle-menu.script');
await statesUntil(run, 1);
const toMenu = Date.now() - started;
const times = await frameTimes(run.page, 5);
const median = times[Math.floor(times.length / 2)];
console.log(`web: the menu ${toMenu} ms after the page opened (its loading window lasts 120 frames)`);
console.log(`web: on the menu, ${times.length} frames in 5 s, median ${median.toFixed(1)} ms a frame`);
await browser.close();
server.close();
