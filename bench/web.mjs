// The browser build's targets, measured in one run: what the page downloads (gzip), navigation to
// the first story frame (cold and warm cache), frame pacing in world 1, CPU of the browser's
// processes at the main menu and in world 1, and the timedemo of world 1 in the page.
// Run by bench/web.sh, which measures the desktop beside it and prints the table.
//   node web.mjs WEB_DIR OUT_JSON
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { serve, launch, close, watch, firstClick, canvasPixels, summary, until, sleep, pixels } from '../tests/web/lib.mjs';

const [webDir, outFile] = process.argv.slice(2);
const window = Number(process.env.CPU_WINDOW || 30);
const out = {};
const server = await serve(webDir);

// Every descendant of a process, and their CPU ticks together.
function tree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; ++i) {
    try { all.push(...execFileSync('pgrep', ['-P', String(all[i])]).toString().split('\n').filter(Boolean).map(Number)); } catch {}
  }
  return all;
}
function ticks(pids) {
  let t = 0;
  for (const p of pids) {
    try { const f = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' '); t += Number(f[11]) + Number(f[12]); } catch {}
  }
  return t;
}
const HZ = Number(execFileSync('getconf', ['CLK_TCK']).toString());
async function cpu(browser, seconds) {
  const pids = tree(browser.process().pid);
  const a = ticks(pids); await sleep(seconds * 1000); const b = ticks(tree(browser.process().pid));
  return (b - a) / HZ / seconds * 100;
}
const storyShown = async (page) => until('the first story frame', async () => summary(await canvasPixels(page)).lit > 0.05, 30000);

// 1 and 2. Navigation to the first story frame, the first launch with an empty cache, then warm.
{
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanto-bench-profile-'));
  for (const run of ['cold', 'warm']) {
    server.files = [];
    const browser = await launch({ profile });
    const page = await browser.newPage();
    const log = watch(page);
    await page.goto(server.url + 'index.html', { waitUntil: 'domcontentloaded' });
    await firstClick(page);
    const clickAt = await page.evaluate(() => performance.now());
    // Poll the canvas quickly: the figure is the first poll that sees the story.
    for (;;) {
      const [lit, at] = await page.evaluate(() => {
        const now = performance.now();
        const c = document.getElementById('canvas');
        if (!c.width) return [0, now];
        const g = document.createElement('canvas'); g.width = c.width; g.height = c.height;
        const x = g.getContext('2d'); x.drawImage(c, 0, 0);
        const d = x.getImageData(0, 0, c.width, c.height).data;
        let n = 0; for (let i = 0; i < d.length; i += 64) if (d[i] | d[i + 1] | d[i + 2]) ++n;
        return [n / (d.length / 64), now];
      });
      // performance.now() counts from the navigation's start.
      if (lit > 0.05) { out[`first_frame_${run}_ms`] = Math.round(at); break; }
      if (at > 60000) throw new Error('no story frame in 60 s');
      await sleep(5);
    }
    out[`click_${run}_ms`] = Math.round(clickAt);
    if (run === 'cold') {
      out.files = server.files.map((f) => {
        const bytes = fs.readFileSync(path.join(webDir, f.path));
        return { path: f.path, bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
      });
    } else {
      out.warm_files = server.files.map((f) => f.path);
    }
    out[`errors_${run}`] = log.errors;
    await browser.close();
  }
  fs.rmSync(profile, { recursive: true, force: true });
}

// 3 and 4. World 1 (?world=1): frame starts from the game's own log, and the browser's CPU;
// then the main menu's CPU.
{
  const browser = await launch();
  const page = await browser.newPage();
  watch(page);
  // The game's own frame log (ORVANTO_FRAME_LOG), set in its environment before it starts.
  await page.evaluateOnNewDocument(() => {
    let m;
    Object.defineProperty(window, 'Module', { configurable: true, get: () => m, set: (v) => {
      m = v;
      if (v.__frameLog) return;
      v.__frameLog = true;
      v.preRun = v.preRun || [];
      v.preRun.push(() => { ENV.ORVANTO_FRAME_LOG = '/tmp/frames.log'; });
    } });
    // And when each picture reaches the canvas.
    window.__presents = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) { window.__presents.push(performance.now()); return put.apply(this, a); };
  });
  await page.goto(server.url + 'index.html?world=1');
  await firstClick(page);
  await sleep(4000);
  out.cpu_world_pct = await cpu(browser, window);
  const log = await page.evaluate(() => { try { return new TextDecoder().decode(FS.readFile('/tmp/frames.log')); } catch (e) { return ''; } });
  const t = log.split('\n').filter(Boolean).map(Number);
  const d = t.slice(1).map((x, i) => (x - t[i]) * 1000).slice(50);  // the first two seconds left out
  out.frames_logged = d.length;
  out.frames_within_4ms_pct = d.length ? d.filter((x) => x >= 36 && x <= 44).length / d.length * 100 : 0;
  out.frames_within_2ms_pct = d.length ? d.filter((x) => x >= 38 && x <= 42).length / d.length * 100 : 0;
  const s = [...d].sort((a, b) => a - b);
  out.frame_p1_p50_p99_max = s.length ? [s[Math.floor(s.length * 0.01)], s[Math.floor(s.length / 2)], s[Math.floor(s.length * 0.99)], s[s.length - 1]].map((x) => +x.toFixed(2)) : [];
  // A present puts each changed rectangle on its own: the puts of one present count once.
  const p = (await page.evaluate(() => window.__presents)).filter((x, i, all) => i === 0 || x - all[i - 1] > 2);
  const pd = p.slice(1).map((x, i) => x - p[i]).slice(50);
  out.presents = pd.length;
  out.presents_within_4ms_pct = pd.length ? pd.filter((x) => x >= 36 && x <= 44).length / pd.length * 100 : 0;
  await page.screenshot({ path: path.join(path.dirname(outFile), 'web-world1.png') });
  await close(browser);
}
{
  const browser = await launch();
  const page = await browser.newPage();
  watch(page);
  await page.goto(server.url + 'index.html');
  await firstClick(page);
  await storyShown(page);
  await page.keyboard.press('Escape');
  await sleep(2000);
  await page.mouse.move(700, 700);
  await sleep(1000);
  out.cpu_menu_pct = await cpu(browser, window);
  await page.screenshot({ path: path.join(path.dirname(outFile), 'web-menu.png') });
  await close(browser);
}

// 5. The timedemo of world 1 in the page (the novice's win, the best of three).
{
  const browser = await launch();
  out.timedemo_fps = [];
  for (let i = 0; i < 3; ++i) {
    const page = await browser.newPage();
    const log = watch(page);
    await page.goto(server.url + 'index.html?timedemo=world1-novice-win');
    const line = await log.waitFor(/^fps /, 120000);
    out.timedemo_fps.push(Number(line.split(' ')[1]));
    await page.close();
  }
  await close(browser);
}
server.close();
fs.writeFileSync(outFile, JSON.stringify(out, null, 1));
