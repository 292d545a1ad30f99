// Screenshots of the page in chromium, for looking at (not a test): the story, the main menu,
// world 1 in flight and the editor, as OUT/story.png, menu.png, world.png, editor.png.
//   node shots.mjs WEB_DIR OUT
import fs from 'node:fs';
import { serve, launch, close, watch, firstClick, canvasPixels, summary, until, sleep } from './lib.mjs';

const [webDir, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const server = await serve(webDir);
const browser = await launch();
try {
  const page = await browser.newPage();
  watch(page);
  await page.goto(server.url + 'index.html');
  await page.screenshot({ path: `${outDir}/veil.png` });
  await page.mouse.move(1000, 700);
  await firstClick(page);
  await until('the story', async () => summary(await canvasPixels(page)).lit > 0.05, 20000);
  await sleep(1000);
  await page.screenshot({ path: `${outDir}/story-opening.png` });
  await sleep(11000);  // the first picture of the cabin
  await page.screenshot({ path: `${outDir}/story.png` });
  await page.keyboard.press('Escape');
  await sleep(1500);
  await page.mouse.move(700, 650);
  await sleep(500);
  await page.screenshot({ path: `${outDir}/menu.png` });
  await page.mouse.click(510, 414);      // NEW GAME
  await sleep(800);
  await page.mouse.click(395, 584);      // BEGIN GAME
  await sleep(2000);
  await page.keyboard.down('ArrowUp'); await sleep(700); await page.keyboard.up('ArrowUp');
  await page.keyboard.press('Space');
  await sleep(300);
  await page.screenshot({ path: `${outDir}/world.png` });
  await page.goto(server.url + 'index.html?edit=3');
  await firstClick(page);
  await sleep(2500);
  await page.screenshot({ path: `${outDir}/editor.png` });
} finally {
  await close(browser);
  server.close();
}
