// The browser build's page in Debian's chromium, one case a run:
//   node page.mjs WEB_DIR CASE    (CASE: load, play, storage, sound, editor, pictures)
// The screen places are the front end's at a 1024 x 768 logical screen (tests/e2e/lib.sh).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, close, watch, pixels, region, firstClick, readGameFile, until, sleep, canvasPixels, summary } from './lib.mjs';

const [webDir, which] = process.argv.slice(2);
const MENU_X = 433, NEW_GAME_Y = 402, OPTIONS_Y = 562, EXIT_Y = 626;
const BUTTON_BACK = '000040';
const home = '/home/web_user';

const expect = (ok, what) => { if (!ok) throw new Error(what); };
const click = async (page, x, y) => { await page.mouse.click(x, y); await sleep(250); };
const menuClick = (page, y) => click(page, MENU_X + 77, y + 12);

async function waitPixels(page, want, what, ms = 20000) {
  const points = Object.keys(want).map((k) => k.split(',').map(Number));
  let got = [];
  try {
    await until(what, async () => {
      got = await pixels(page, points);
      return got.every((c, i) => c === Object.values(want)[i]);
    }, ms);
  } catch (e) {
    throw new Error(`${e.message}: pixels ${Object.keys(want).join(' ')} are ${got.join(' ')}, expected ${Object.values(want).join(' ')}`);
  }
}
const waitMainMenu = (page) => waitPixels(page, { [`${MENU_X + 8},${NEW_GAME_Y + 8}`]: BUTTON_BACK, [`${MENU_X + 8},${EXIT_Y + 8}`]: BUTTON_BACK }, 'the main menu');
const waitGameScreen = (page) => waitPixels(page, { '296,400': '808080', '297,400': '404040', '500,168': '808080', '727,400': 'C0C0C0', '728,400': 'FFFFFF', '500,600': 'FFFFFF' }, 'the game screen with its map view', 30000);
const waitStory = (page) => until('the story\'s first picture', async () => summary(await canvasPixels(page)).lit > 0.05, 20000);

// From the story to world 1 with Quillon: Esc, NEW GAME, the second hero's tab, BEGIN GAME.
async function startWorld1(page) {
  await page.keyboard.press('Escape');
  await waitMainMenu(page);
  await page.mouse.move(1000, 700);
  await menuClick(page, NEW_GAME_Y);
  await waitPixels(page, { '292,580': BUTTON_BACK }, 'the hero panel\'s BEGIN GAME');
  await click(page, 596, 242);
  await click(page, 395, 584);
  await waitGameScreen(page);
}

// Every write of the game is copied to IndexedDB; this waits until the copy after `since` is done.
async function stored(page) {
  await page.waitForFunction(() => window.orvantoStoredCount > 0 && !window.orvantoStoring, { timeout: 15000 });
}
async function watchStorage(page) {
  await page.evaluateOnNewDocument(() => {
    window.orvantoStoredCount = 0;
    const hook = () => {
      if (!window.Module || Module.__stored) return false;
      Module.__stored = true;
      const previous = Module.orvantoStored;
      Module.orvantoStored = function () { window.orvantoStoredCount++; if (previous) previous(); };
      return true;
    };
    document.addEventListener('DOMContentLoaded', hook);
  });
}

// The game's output through the audio graph: the script processor SDL feeds, tapped after it.
async function tapAudio(page) {
  await page.evaluateOnNewDocument(() => {
    window.orvantoAudio = { contexts: [], peak: 0, blocks: 0 };
    const Original = window.AudioContext || window.webkitAudioContext;
    if (!Original) return;
    const create = Original.prototype.createScriptProcessor;
    Original.prototype.createScriptProcessor = function (...a) {
      const node = create.apply(this, a);
      window.orvantoAudio.contexts.push(this);
      // SDL sets onaudioprocess; the tap runs SDL's handler, then reads what it wrote.
      let handler = null;
      node.addEventListener('audioprocess', (e) => {
        if (!handler) return;
        handler.call(node, e);
        const out = e.outputBuffer;
        for (let ch = 0; ch < out.numberOfChannels; ++ch) {
          const d = out.getChannelData(ch);
          for (let i = 0; i < d.length; ++i) window.orvantoAudio.peak = Math.max(window.orvantoAudio.peak, Math.abs(d[i]));
        }
        window.orvantoAudio.blocks++;
      });
      Object.defineProperty(node, 'onaudioprocess', { get: () => handler, set: (f) => { handler = f; } });
      return node;
    };
  });
}

const cases = {
  // The page loads with no error; the veil waits for the first click; then the story's first picture.
  async load(page, log) {
    expect(await page.$eval('#veil', (v) => getComputedStyle(v).display !== 'none'), 'no "click to start" veil');
    await firstClick(page);
    await waitStory(page);
    const px = await canvasPixels(page);
    expect(px.width === 1024 && px.height === 768, `the canvas is ${px.width} x ${px.height}, not the 1024 x 768 logical screen`);
    const s = summary(px);
    expect(s.colours > 16, `the story's picture has only ${s.colours} colours`);
    await sleep(500);
    expect(log.errors.length === 0, 'console errors:\n  ' + log.errors.join('\n  '));
  },

  // Clicks through the menus into world 1, and the arrow keys fly the vehicle.
  async play(page) {
    await firstClick(page);
    await waitStory(page);
    await startWorld1(page);
    const view = () => region(page, 298, 170, 429, 325);
    await sleep(300);
    const still = await view();
    await sleep(300);
    expect(await view() === still, 'the view changes with no key held');
    await page.keyboard.down('ArrowUp');
    await sleep(600);
    await page.keyboard.up('ArrowUp');
    await until('the view to move under thrust', async () => (await view()) !== still, 3000);
    await page.keyboard.down('ArrowLeft');
    await sleep(400);
    await page.keyboard.up('ArrowLeft');
  },

  // The language and a saved game outlive a reload (IndexedDB).
  async storage(page, log, browser, server) {
    await firstClick(page);
    await waitStory(page);
    await page.keyboard.press('Escape');
    await waitMainMenu(page);
    await page.mouse.move(1000, 700);
    const english = await region(page, 281, 105, 462, 557);
    await menuClick(page, OPTIONS_Y);
    await waitPixels(page, { '440,404': BUTTON_BACK }, 'the options panel');
    await click(page, 432 + 77, 396 + 12);   // LANGUAGE
    await click(page, 432 + 77, 476 + 12);   // MAIN MENU
    await waitMainMenu(page);
    await page.mouse.move(1000, 700);
    await sleep(300);
    const dutch = await region(page, 281, 105, 462, 557);
    expect(dutch !== english, 'LANGUAGE did not change the main menu');
    // A game: NEW GAME, world 1, Esc Esc, SAVE GAME into slot 3.
    await page.mouse.move(1000, 700);
    await menuClick(page, NEW_GAME_Y);
    await waitPixels(page, { '292,580': BUTTON_BACK }, 'the hero panel');
    await click(page, 596, 242);
    await click(page, 395, 584);
    await waitGameScreen(page);
    await page.keyboard.press('Escape');
    await sleep(300);
    await page.keyboard.press('Escape');
    await waitPixels(page, { '412,436': BUTTON_BACK }, 'the end panel\'s SAVE GAME');
    await click(page, 404 + 111, 428 + 12);
    await waitPixels(page, { '440,568': BUTTON_BACK }, 'the slot list\'s CANCEL');
    await click(page, 509, 232 + 32 * 3 + 12);
    await sleep(1500);  // the copy to IndexedDB follows the write
    const files = await page.evaluate((home) => {
      const out = [];
      const walk = (d) => { for (const n of FS.readdir(d)) { if (n === '.' || n === '..') continue; const p = d + '/' + n; if (FS.isDir(FS.stat(p).mode)) walk(p); else out.push(p); } };
      walk(home);
      return out;
    }, home);
    const sav = files.find((f) => f.endsWith('/orvanto.sav'));
    expect(sav, 'no orvanto.sav in the browser\'s storage; it holds:\n  ' + files.join('\n  '));
    const before = await readGameFile(page, sav);
    // Reload: a new page in the same profile, which reads IndexedDB before the game starts.
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.calledRun !== undefined || typeof FS !== 'undefined', { timeout: 30000 });
    await until('the storage to be read', async () => (await readGameFile(page, sav)) !== null, 20000);
    const after = await readGameFile(page, sav);
    expect(JSON.stringify(after) === JSON.stringify(before), 'orvanto.sav after the reload is not the one saved');
    expect(after.slice(27, 36).join(' ') === '1 0 1 0 0 0 0 0 0', `slot 3 holds ${after.slice(27, 36).join(' ')}, not world 1 with Quillon`);
    await firstClick(page);
    await waitStory(page);
    await page.keyboard.press('Escape');
    await waitMainMenu(page);
    await page.mouse.move(1000, 700);
    await sleep(300);
    expect(await region(page, 281, 105, 462, 557) === dutch, 'after the reload the main menu is not in the language chosen');
  },

  // The audio context runs after the first click, and the game's mixed output is not silent:
  // world 1 with thrust and missiles (their effects; the menu's music as well when the page has
  // its songs).
  async sound(page) {
    await firstClick(page);
    await waitStory(page);
    await startWorld1(page);
    const state = () => page.evaluate(() => ({ states: window.orvantoAudio.contexts.map((c) => c.state), peak: window.orvantoAudio.peak, blocks: window.orvantoAudio.blocks }));
    await page.keyboard.down('ArrowUp');
    for (let i = 0; i < 4; ++i) { await page.keyboard.press('Space'); await sleep(200); }
    await page.keyboard.up('ArrowUp');
    const a = await until('sound from the game', async () => { const s = await state(); return s.peak > 0.01 ? s : null; }, 15000)
      .catch(async (e) => { const s = await state(); throw new Error(`${e.message}: audio contexts ${JSON.stringify(s.states)}, ${s.blocks} blocks, peak ${s.peak}`); });
    expect(a.states.includes('running'), `no audio context runs: ${JSON.stringify(a.states)}`);
    console.log(`audio: contexts ${a.states.join(',')}, ${a.blocks} blocks, peak ${a.peak.toFixed(3)}`);
  },

  // The story's first still picture (the king, 12.3 s after the opening's first frame, in the
  // middle of the 2.5 s it stands still) and the main menu (the story left with Esc, the pointer
  // parked at 1000, 700), as the canvas holds them, written as raw RGB to ORVANTO_WEB_SHOT.story
  // and ORVANTO_WEB_SHOT.menu for menu_pixels.sh to compare with the desktop's.
  async pictures(page) {
    const save = async (name) => {
      const px = await canvasPixels(page);
      const rgb = Buffer.alloc(px.width * px.height * 3);
      for (let i = 0, j = 0; i < px.rgba.length; i += 4, j += 3) { rgb[j] = px.rgba[i]; rgb[j + 1] = px.rgba[i + 1]; rgb[j + 2] = px.rgba[i + 2]; }
      fs.writeFileSync(`${process.env.ORVANTO_WEB_SHOT}.${name}`, rgb);
    };
    await page.mouse.move(1000, 700);
    await firstClick(page);
    await waitStory(page);
    const t0 = Date.now();
    await page.mouse.move(1000, 700);
    await sleep(12300 - (Date.now() - t0));
    await save('story');
    await page.keyboard.press('Escape');
    await waitMainMenu(page);
    await page.mouse.move(1000, 700);
    await sleep(1500);
    await save('menu');
  },

  // The editor: a world drawn and saved, still there after a reload.
  async editor(page, log, browser, server) {
    await page.goto(server.url + 'index.html?edit');
    await firstClick(page);
    await waitPixels(page, { '1010,600': '101016' }, 'the editor');
    const at = (c) => 16 * c + 16;
    await page.keyboard.type('#');
    await page.keyboard.press('4');
    await page.mouse.move(at(0), at(0)); await page.mouse.down(); await page.mouse.move(at(20), at(20), { steps: 4 });
    await page.mouse.move(at(39), at(39), { steps: 4 }); await page.mouse.up(); await sleep(300);
    await page.keyboard.type('.');
    await page.mouse.move(at(1), at(1)); await page.mouse.down(); await page.mouse.move(at(6), at(4), { steps: 4 }); await page.mouse.up(); await sleep(300);
    await page.keyboard.type('S');
    await page.keyboard.press('1');
    await click(page, at(2), at(2));
    await page.keyboard.type('E');
    await click(page, at(5), at(3));
    // The map with the keyboard's frame at its corner (Home), where a reopened world has it, and
    // the pointer off it.
    const map = async () => {
      await page.mouse.move(1000, 700);
      await page.keyboard.press('Home');
      await sleep(300);
      return region(page, 8, 8, 640, 640);
    };
    const drawn = await map();
    await page.keyboard.down('Control'); await page.keyboard.down('Shift'); await page.keyboard.press('KeyS');
    await page.keyboard.up('Shift'); await page.keyboard.up('Control');
    await sleep(500);
    await page.keyboard.type('webworld.txt');
    await page.keyboard.press('Enter');
    const file = home + '/.local/share/orvanto/worlds/webworld.txt';
    await until('webworld.txt to be saved', async () => (await readGameFile(page, file)) !== null, 10000);
    await sleep(1500);
    await page.goto(server.url + 'index.html?edit=' + encodeURIComponent(file));
    await until('the storage to be read', async () => (await readGameFile(page, file)) !== null, 20000);
    const text = Buffer.from(await readGameFile(page, file)).toString();
    expect(text.includes('#.S....#') && text.includes('#....E.#'), 'the saved world is not the one drawn:\n' + text.split('\n').slice(0, 12).join('\n'));
    await firstClick(page);
    await waitPixels(page, { '1010,600': '101016' }, 'the editor on the saved world');
    expect(await map() === drawn, 'the editor after the reload does not show the world drawn');
  },
};

if (!cases[which]) throw new Error(`no case ${which}; cases: ${Object.keys(cases).join(', ')}`);
const server = await serve(webDir);
const browser = await launch();
try {
  const page = await browser.newPage();
  const log = watch(page);
  if (which === 'sound') await tapAudio(page);
  await page.goto(server.url + 'index.html');
  await cases[which](page, log, browser, server);
  const serious = log.errors.filter((e) => !/^Failed to load resource/.test(e));
  expect(serious.length === 0, 'console errors:\n  ' + serious.join('\n  '));
  console.log(`${which}: ok`);
} catch (e) {
  const shot = path.join(os.tmpdir(), `orvanto-web-fail-${which}.png`);
  try { const pages = await browser.pages(); await pages[pages.length - 1].screenshot({ path: shot }); console.log('screenshot: ' + shot); } catch {}
  console.log(`FAIL ${which}: ${e.message}`);
  process.exitCode = 1;
} finally {
  await close(browser);
  server.close();
}
