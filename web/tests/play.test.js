// The browser build played in headless Chromium as on a phone: touch taps and drags go through
// the browser's own touch events to the game; the page's ?script= plays the same scripts as the
// desktop's --script and prints the same "state" lines to the console.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { serve, launch, phone, open, statesUntil, root } from './browser.js';

const shots = process.env.TESSERA_WEB_SHOTS || path.join(root, 'build/web/shots');
let server, base, browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  ({ server, base } = await serve());
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Window pixels from the bottom-left (state lines) to the page's CSS pixels from the top-left.
function cssPoint(x, y) {
  return { x: x / phone.deviceScaleFactor, y: phone.viewport.height - y / phone.deviceScaleFactor };
}

async function touchTap(page, x, y) {
  const session = await page.context().newCDPSession(page);
  const point = { x, y, radiusX: 2, radiusY: 2, force: 1, id: 1 };
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await new Promise((r) => setTimeout(r, 60));
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
}

// For a script that picks number 6, prints a state, waits for a zooming tap, prints another,
// then waits until three cells are painted and prints a third: zooms in on the picture with one
// touch tap and taps over it by touch until cells of 6 are painted. The third state line.
async function zoomAndPaint(run) {
  const [picked] = await statesUntil(run, 1);
  assert.equal(picked.selected, 6);
  assert.equal(picked.painted, 0);
  // A tap on the zoomed-out picture zooms in on it.
  const [x0, y0, x1, y1] = picked.face;
  const centre = cssPoint((x0 + x1) / 2, (y0 + y1) / 2);
  await touchTap(run.page, centre.x, centre.y);
  const [, zoomed] = await statesUntil(run, 2);
  assert.ok(zoomed.orthoSize < picked.orthoSize, `zoomed in: ${picked.orthoSize} to ${zoomed.orthoSize}`);
  assert.equal(zoomed.painted, 0, 'the zooming tap paints nothing');
  // Taps over the zoomed picture, row by row, clear of the tools at the right and the bars: those
  // on a cell of number 6 paint it.
  const [zx0, zy0, zx1, zy1] = zoomed.face;
  const left = Math.max(zx0, 20), right = Math.min(zx1, 320), bottom = Math.max(zy0, 90), top = Math.min(zy1, 600);
  assert.ok(left < right && bottom < top, `the picture is on screen: ${zoomed.face}`);
  for (let y = top - 5; y > bottom && run.states.length < 3; y -= 15) {
    for (let x = left + 5; x < right && run.states.length < 3; x += 15) {
      const p = cssPoint(x, y);
      await touchTap(run.page, p.x, p.y);
    }
  }
  const [, , painted] = await statesUntil(run, 3);
  assert.ok(painted.painted >= 3, `painted ${painted.painted}`);
  assert.equal(painted.numbers['6'][1], painted.painted, 'only cells of the chosen number were painted');
  return painted;
}

test('the menu shows, and a card tapped by touch opens its model', async () => {
  const context = await browser.newContext(phone);
  const run = await open(context, base, '?script=scripts/open-by-touch.script');
  const [menu] = await statesUntil(run, 1);
  assert.equal(menu.scene, 'MainUIScene');
  assert.ok(menu.windows.includes('Panle_Menu'), JSON.stringify(menu.windows));
  assert.equal(menu.tab, 'Gallery');
  assert.ok(menu.cards.length > 0);
  await run.page.screenshot({ path: path.join(shots, 'menu.png') });
  // The first card, top left of the gallery (a phone's width holds two columns).
  await touchTap(run.page, phone.viewport.width * 0.26, phone.viewport.height * 0.33);
  const [, opened] = await statesUntil(run, 2);
  assert.equal(opened.scene, 'ColouringScene');
  assert.equal(opened.model, menu.cards[0], 'the tapped card\'s model opened');
  await context.close();
});

test('cells painted by touch and a finished model are still there after a reload', async () => {
  const context = await browser.newContext(phone);
  const run = await open(context, base, '?script=scripts/paint-and-finish.script&no-rewards');
  await zoomAndPaint(run);
  await run.page.screenshot({ path: path.join(shots, 'colouring.png') });
  const [, , , finished] = await statesUntil(run, 4, 300);
  assert.equal(finished.completed, 1);
  assert.equal(finished.saved, 1);
  await run.page.screenshot({ path: path.join(shots, 'finish.png') });
  // The store is copied to IndexedDB after the finish; a reload reads it back.
  await run.page.waitForFunction(() => window.Module.tesseraSyncs > 0, null, { timeout: 30000 });

  const again = await open(context, base, '?script=scripts/after-reload.script&play=' +
                           encodeURIComponent(finished.model));
  const [reopened] = await statesUntil(again, 1);
  assert.equal(reopened.model, finished.model);
  assert.equal(reopened.saved, 1, 'the finish was kept');
  assert.equal(reopened.progress, 1);
  assert.equal(reopened.state, 'GamOverState');
  assert.equal(reopened.completed, 1);
  await context.close();
});

test('cells painted by touch are kept when the page is hidden and then reloaded', async () => {
  const context = await browser.newContext(phone);
  const run = await open(context, base, '?script=scripts/paint-then-hide.script&no-rewards');
  const painted = await zoomAndPaint(run);
  // A hidden or closing page gets no more frames (so no timed save): the frames stop, then comes
  // what a phone's home button or a closed tab sends.
  const syncs = await run.page.evaluate(() => {
    window.Module.pauseMainLoop();
    return window.Module.tesseraSyncs;
  });
  await run.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  // The import's sync was asked for after its frame, before the state line: it ends, or runs.
  await run.page.waitForFunction(() => !window.Module.tesseraSyncing, null, { timeout: 30000 });

  const again = await open(context, base, '?script=scripts/after-reload.script&play=' +
                           encodeURIComponent(painted.model));
  const [reopened] = await statesUntil(again, 1);
  assert.equal(reopened.model, painted.model);
  assert.equal(reopened.numbers['6'][1], painted.painted, 'the painted cells came back');
  assert.ok(Math.abs(reopened.saved - painted.painted / painted.cells) < 1e-6, `saved ${reopened.saved}`);
  assert.equal(reopened.steps, painted.steps, 'and the steps spent on them');
  await context.close();
});

// Zooming in as a phone and as a desktop do: two fingers pinching apart, or the wheel rolled
// away over the picture.
const zooms = {
  'two fingers pinching apart': { context: phone, async zoom(page, c) {
    const session = await page.context().newCDPSession(page);
    const fingers = (d) => [{ x: c.x - d, y: c.y, id: 1 }, { x: c.x + d, y: c.y, id: 2 }];
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
    for (let d = 30; d <= 140; d += 10) {
      await new Promise((r) => setTimeout(r, 30));
      await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
    }
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  } },
  'the mouse wheel': { context: { viewport: phone.viewport }, async zoom(page, c) {
    await page.mouse.move(c.x, c.y);
    for (let i = 0; i < 5; ++i) await page.mouse.wheel(0, -100);
  } },
};
for (const [name, { context: options, zoom }] of Object.entries(zooms)) {
  test(`${name}: the picture zooms in`, async () => {
    const context = await browser.newContext(options);
    const run = await open(context, base, '?script=scripts/pinch.script');
    const [before] = await statesUntil(run, 1);
    const [x0, y0, x1, y1] = before.face;
    await zoom(run.page, cssPoint((x0 + x1) / 2, (y0 + y1) / 2));
    const [, after] = await statesUntil(run, 2);
    assert.ok(after.orthoSize < before.orthoSize * 0.95, `zoomed in: ${before.orthoSize} to ${after.orthoSize}`);
    assert.equal(after.painted, 0, 'zooming paints nothing');
    await context.close();
  });
}

// Drops files on the page's canvas as the browser does for files dragged from the desktop. Each
// file: { name, type, png: [width, height] (bands of colour drawn in the page) | bytes: N (zeros) | text }.
async function dropFiles(page, files) {
  await page.evaluate(async (files) => {
    const transfer = new DataTransfer();
    for (const f of files) {
      let body;
      if (f.png) {
        const canvas = document.createElement('canvas');
        [canvas.width, canvas.height] = f.png;
        const g = canvas.getContext('2d');
        ['#e05050', '#50a0e0', '#f0d040'].forEach((colour, i) => {
          g.fillStyle = colour;
          g.fillRect(0, (i * canvas.height) / 3, canvas.width, canvas.height / 3 + 1);
        });
        body = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      } else {
        body = f.bytes ? new Uint8Array(f.bytes) : f.text;
      }
      transfer.items.add(new File([body], f.name, { type: f.type }));
    }
    const canvas = document.getElementById('canvas');
    for (const type of ['dragenter', 'dragover', 'drop'])
      canvas.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
}

async function lineUntil(run, pattern, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  while (!run.lines.some((l) => pattern.test(l))) {
    if (Date.now() > end) throw new Error(`no line ${pattern}; the page said:\n` + run.lines.slice(-25).join('\n'));
    await new Promise((r) => setTimeout(r, 200));
  }
}

test('a picture dropped on the page becomes one of my models, opens, and is kept after a reload', async () => {
  const context = await browser.newContext(phone);
  const run = await open(context, base, '?script=scripts/drop.script&no-rewards');
  const [menu] = await statesUntil(run, 1);
  assert.deepEqual(menu.mine, {});
  // What the model maker refuses (too large, not a model) leaves the player in the menu with a
  // line saying why.
  await dropFiles(run.page, [{ name: 'huge.png', type: 'image/png', bytes: (64 << 20) + 1 },
                             { name: 'notes.txt', type: 'text/plain', text: 'not a model' }]);
  await lineUntil(run, /^error: my models: huge\.png: the file is larger than 64 MiB$/);
  await lineUntil(run, /^error: my models: notes\.txt: /);

  await dropFiles(run.page, [{ name: 'dropped-bands.png', type: 'image/png', png: [24, 12] }]);
  const [, opened] = await statesUntil(run, 2);
  assert.equal(opened.scene, 'ColouringScene');
  assert.equal(opened.model, 'dropped-bands');
  assert.deepEqual(Object.keys(opened.mine), ['dropped-bands'], 'only the picture was imported');
  assert.equal(Object.keys(opened.numbers).length, 3, 'a number for each of the picture\'s colours');
  assert.deepEqual(await run.page.evaluate(() => window.Module.FS.readdir('/tmp/drops')), ['.', '..'],
                   'the page\'s copies are gone once imported');
  // The import's sync was asked for after its frame, before the state line: it ends, or runs.
  await run.page.waitForFunction(() => !window.Module.tesseraSyncing, null, { timeout: 30000 });

  const again = await open(context, base, '?script=scripts/menu.script');
  const [reloaded] = await statesUntil(again, 1);
  assert.deepEqual(reloaded.mine, opened.mine);
  assert.equal(reloaded.cards.at(-1), 'dropped-bands', 'the Gallery ends with it');
  await context.close();
});

test('the page draws in device pixels: a phone\'s pixel ratio of 2 doubles every box', async () => {
  const boxes = [];
  for (const deviceScaleFactor of [1, 2]) {
    const context = await browser.newContext({ ...phone, deviceScaleFactor });
    const run = await open(context, base, '?script=scripts/menu.script');
    const [menu] = await statesUntil(run, 1);
    boxes.push(menu.controls.StepTime);
    await context.close();
  }
  assert.equal(boxes[0].length, 4);
  boxes[0].forEach((v, i) => assert.ok(Math.abs(boxes[1][i] - 2 * v) < 1, `${boxes[0]} and ${boxes[1]}`));
});

test('a window made wider keeps the portrait layout, centred', async () => {
  const context = await browser.newContext(phone);
  const run = await open(context, base, '?script=scripts/pinch.script');
  const [narrow] = await statesUntil(run, 1);
  await run.page.setViewportSize({ width: 720, height: phone.viewport.height });
  const [, wide] = await statesUntil(run, 2);
  const shift = (720 - phone.viewport.width) / 2;
  narrow.controls.Btn_Return.forEach((v, i) => {
    const moved = i % 2 === 0 ? v + shift : v;
    assert.ok(Math.abs(wide.controls.Btn_Return[i] - moved) < 1, `${narrow.controls.Btn_Return} to ${wide.controls.Btn_Return}`);
  });
  await context.close();
});

test('a browser without WebGL 2 gets a message in place of the game', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  const run = await open(context, base);
  await run.page.waitForFunction(() => window.tesseraNoWebGL2 === true);
  assert.match(await run.page.textContent('#message'), /WebGL 2/);
  await context.close();
});
