// What every browser test shares: a static server for the page's folder on 127.0.0.1, Debian's
// chromium headless with software rendering in a fresh profile, the page's console, and the
// game's logical screen read from the canvas.
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

const modules = process.env.ORVANTO_WEB_NODE_MODULES;
if (!modules) throw new Error('set ORVANTO_WEB_NODE_MODULES to the folder that holds puppeteer-core');
const require = createRequire(path.join(modules, 'index.js'));
export const puppeteer = require('puppeteer-core');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.rep': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
};

// Serves DIR as it is. `sent` counts the bytes of every answer, for the download figures.
export function serve(folder) {
  const dir = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(dir, decodeURIComponent(url.pathname)));
    if (file !== dir && !file.startsWith(dir + path.sep)) { res.writeHead(403); res.end(); return; }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    if (url.pathname === '/favicon.ico') { res.writeHead(204); res.end(); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': st.size, 'Cache-Control': 'no-cache' });
      server.files.push({ path: url.pathname, size: st.size });
      fs.createReadStream(file).pipe(res);
    });
  });
  server.files = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.url = `http://127.0.0.1:${server.address().port}/`;
    resolve(server);
  }));
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch {}
  }
  throw new Error('no chromium on PATH (scripts/setup.sh installs Debian\'s; or set CHROMIUM)');
}

// A fresh profile each launch unless one is given (a reload test keeps its own).
export async function launch({ profile } = {}) {
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'orvanto-chromium-'));
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--no-default-browser-check', '--window-size=1024,768', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir, args,
                                           defaultViewport: { width: 1024, height: 768 } });
  browser.profile = userDataDir;
  browser.ownProfile = !profile;
  return browser;
}

export async function close(browser) {
  await browser.close();
  if (browser.ownProfile) fs.rmSync(browser.profile, { recursive: true, force: true });
}

// Every console line and every error of a page, from before its first script.
export function watch(page) {
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
    if (process.env.ORVANTO_WEB_VERBOSE) console.log('page: ' + m.text());
  });
  page.on('pageerror', (e) => log.errors.push('page error: ' + (e && e.message !== undefined ? e.message : String(e))));
  page.on('requestfailed', (r) => log.errors.push('request failed: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) log.errors.push(`HTTP ${r.status()} ${r.url()}`); });
  log.waitFor = async (re, ms = 60000) => {
    const t0 = Date.now();
    for (;;) {
      const hit = log.lines.find((l) => re.test(l));
      if (hit) return hit;
      if (Date.now() - t0 > ms) throw new Error(`no console line ${re} in ${ms} ms; the page said:\n  ` + log.lines.slice(-30).join('\n  '));
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  return log;
}

// The canvas's pixels as RGBA (its backing store is the game's logical screen at a scale of 1).
export async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width; copy.height = c.height;
    copy.getContext('2d').drawImage(c, 0, 0);
    const d = copy.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
    return { width: c.width, height: c.height, rgba: btoa(s) };
  }).then((p) => ({ width: p.width, height: p.height, rgba: Buffer.from(p.rgba, 'base64') }));
}

// How many distinct colours, and the share of pixels that are not black.
export function summary(px) {
  const colours = new Set();
  let lit = 0;
  for (let i = 0; i < px.rgba.length; i += 4) {
    const v = (px.rgba[i] << 16) | (px.rgba[i + 1] << 8) | px.rgba[i + 2];
    if (colours.size < 5000) colours.add(v);
    if (v !== 0) ++lit;
  }
  return { colours: colours.size, lit: lit / (px.width * px.height) };
}

// Waits until test() holds, polling.
export async function until(what, test, ms = 30000) {
  const t0 = Date.now();
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() - t0 > ms) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The colours (hex RRGGBB) of a few pixels of the canvas.
export async function pixels(page, points) {
  return page.evaluate((points) => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width; copy.height = c.height;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0);
    return points.map(([x, y]) => {
      const d = g.getImageData(x, y, 1, 1).data;
      return ((d[0] << 16) | (d[1] << 8) | d[2]).toString(16).padStart(6, '0').toUpperCase();
    });
  }, points);
}

// A hash of a rectangle of the canvas, to tell whether a part of the picture changed.
export async function region(page, x, y, w, h) {
  return page.evaluate((x, y, w, h) => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width; copy.height = c.height;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0);
    const d = g.getImageData(x, y, w, h).data;
    let a = 1, b = 0;
    for (let i = 0; i < d.length; ++i) { a = (a + d[i]) % 65521; b = (b + a) % 65521; }
    return b * 65536 + a;
  }, x, y, w, h);
}

// The first click on the page's veil (it starts the game and allows its sound).
export async function firstClick(page) {
  await page.waitForSelector('#veil', { visible: true });
  await page.click('#veil');
}

// A file of the game's virtual file system, or null.
export async function readGameFile(page, file) {
  return page.evaluate((file) => {
    try { return Array.from(FS.readFile(file)); } catch (e) { return null; }
  }, file);
}
