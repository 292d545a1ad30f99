// Determinism across builds: every replay of REPLAYS (build/replays, which make web packs into the
// page's data) played with ?timedemo=NAME in the page prints the lines the desktop's
// `orvanto --timedemo` prints, with the same frames, checksum and end (world state, health,
// score, keys).
//   node timedemo.mjs WEB_DIR DESKTOP_GAME_DIR REPLAYS [NAME...]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { serve, launch, close, watch } from './lib.mjs';

const [webDir, gameDir, repDir, ...only] = process.argv.slice(2);
const names = only.length ? only : fs.readdirSync(repDir).filter((n) => n.endsWith('.rep')).map((n) => n.slice(0, -4)).sort();
if (names.length === 0) throw new Error(`no replays in ${repDir}`);
const kept = ['checksum', 'worldState', 'health', 'score', 'keys'];
const pick = (text) => Object.fromEntries(text.split('\n').map((l) => l.trim().split(' ')).filter((w) => w.length === 2).map(([k, v]) => [k, v]));

// The desktop's answer, in a private copy of the game folder (the bomb's snapshot is written there).
function desktop(name) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanto-timedemo-'));
  try {
    for (const f of fs.readdirSync(gameDir)) {
      if (/^(orvanto\.ini|orvanto2\.ini|orvanto\.sav|orvanto\.hig|tempfile\.tmp)$/.test(f)) continue;
      if (f === 'orvanto') fs.copyFileSync(path.join(gameDir, f), path.join(work, f));
      else fs.symlinkSync(path.join(gameDir, f), path.join(work, f));
    }
    fs.chmodSync(path.join(work, 'orvanto'), 0o755);
    return pick(execFileSync(path.join(work, 'orvanto'), ['--timedemo', path.resolve(repDir, name + '.rep')],
                             { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } }).toString());
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

const server = await serve(webDir);
const browser = await launch();
let failed = 0;
try {
  for (const name of names) {
    const want = desktop(name);
    const page = await browser.newPage();
    const log = watch(page);
    await page.goto(server.url + 'index.html?timedemo=' + name);
    await log.waitFor(/^keys |^Aborted|^orvanto: no replay/, 120000);  // keys is the last line
    const got = pick(log.lines.join('\n'));
    await page.close();
    const wrong = kept.filter((k) => got[k] !== want[k]);
    console.log(`${name}: page ${got.frames} frames at ${got.fps} fps, checksum ${got.checksum}; desktop ${want.frames} frames at ${want.fps} fps, checksum ${want.checksum}`);
    if (got.frames !== want.frames || wrong.length || log.errors.length) {
      ++failed;
      for (const k of wrong) console.log(`  FAIL ${k}: page ${got[k]}, desktop ${want[k]}`);
      for (const e of log.errors) console.log('  FAIL console: ' + e);
    }
  }
} finally {
  await close(browser);
  server.close();
}
if (failed) { console.log(`${failed} of ${names.length} replays differ between the page and the desktop`); process.exit(1); }
console.log(`every one of ${names.length} replays gives the desktop's checksum in the page`);
