// What the web tests share: a static server for the built page on 127.0.0.1, and Debian's
// Chromium (or $CHROMIUM) started headless with WebGL 2 through SwiftShader.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { chromium } from 'playwright-core';

const here = path.dirname(new URL(import.meta.url).pathname);
export const root = path.resolve(here, '../..');
export const site = process.env.TESSERA_SITE || path.join(root, 'build/web/web/site');
const scripts = path.join(here, 'scripts');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.script': 'text/plain; charset=utf-8',
};

// Serves the page's folder at / and the test scripts at /scripts/; resolves to the base address.
export async function serve() {
  const server = createServer(async (req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const [base, rel] = url.startsWith('/scripts/') ? [scripts, url.slice(9)] : [site, url.slice(1) || 'index.html'];
    const file = path.resolve(base, rel);
    try {
      if (!file.startsWith(base + path.sep) || !(await stat(file)).isFile()) throw new Error('not here');
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(await readFile(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch { /* the next name */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set CHROMIUM)');
}

export async function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-quic', '--disable-renderer-backgrounding', '--disable-background-timer-throttling'],
  });
}

// A phone held upright: touch, no mouse hover, one CSS pixel a device pixel (SwiftShader draws
// every pixel on the CPU).
export const phone = { viewport: { width: 405, height: 720 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true };

// Opens the page and gathers the console: `lines` every line, `states` the parsed "state" lines.
export async function open(context, base, query = '') {
  const page = await context.newPage();
  const lines = [], states = [];
  page.on('console', (msg) => {
    const text = msg.text();
    lines.push(text);
    if (text.startsWith('{') && text.includes('"scene"')) {
      try { states.push(JSON.parse(text)); } catch { /* not a state line */ }
    }
  });
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await page.goto(base + query);
  return { page, lines, states };
}

// Waits until `count` state lines came, or fails with the page's last lines.
export async function statesUntil(run, count, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  while (run.states.length < count) {
    if (Date.now() > end)
      throw new Error(`${run.states.length} of ${count} state lines in ${seconds} s; the page said:\n` +
                      run.lines.slice(-25).join('\n'));
    await new Promise((r) => setTimeout(r, 200));
  }
  return run.states;
}
