// Plays the browser build in headless Chromium: levels 1-3 by clicks at the flasks' points (the
// page says where they are and how the board solves), a reload that must keep the progress and
// the board in play, the settings panel; screenshots compared with the native headless frames.
// Any console error or page error fails the run. Figures (load to first frame, frame time) are
// printed as "[web-test] figure ...".
//   node web-test.mjs <url> <shots dir> <native frames dir> [--figures]
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import path from 'node:path';

const [url, shotsDir, nativeDir, ...flags] = process.argv.slice(2);
const figures = flags.includes('--figures');
const kWidth = 540, kHeight = 960;
const kMeanDiffLimit = Number(process.env.DECANT_WEB_DIFF_LIMIT || 0.06);  // of full scale, per channel
fs.mkdirSync(shotsDir, { recursive: true });

const problems = [];
const log = (text) => console.log(`[web-test] ${text}`);
const fail = (text) => { throw new Error(text); };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(page, what, predicate, timeoutMs = 20000, withPlan = false) {
  const start = Date.now();
  for (;;) {
    const probe = await page.evaluate((plan) => window.decant && window.decantFirstFrameAt ? window.decant.probe(plan) : null, withPlan);
    if (probe && predicate(probe)) return probe;
    if (Date.now() - start > timeoutMs) fail(`timed out waiting for ${what}; last probe: ${JSON.stringify(probe)}`);
    await sleep(50);
  }
}

// Mean absolute difference (0..1) of two PNGs, decoded by the page itself.
async function pngDifference(page, a, b) {
  const toUrl = (file) => 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
  return page.evaluate(async (urlA, urlB, width, height) => {
    const pixels = async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0, width, height);
      return context.getImageData(0, 0, width, height).data;
    };
    const [pa, pb] = [await pixels(urlA), await pixels(urlB)];
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4) {
      sum += Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
    }
    return sum / (width * height * 3 * 255);
  }, toUrl(a), toUrl(b), kWidth, kHeight);
}

async function shoot(page, name, nativeName) {
  const file = path.join(shotsDir, `${name}.png`);
  await page.screenshot({ path: file });
  log(`screenshot ${file}`);
  const native = nativeName && path.join(nativeDir, `${nativeName}.png`);
  if (native && fs.existsSync(native)) {
    const difference = await pngDifference(page, file, native);
    log(`${name}: mean difference from the native frame ${(difference * 100).toFixed(2)}%`);
    if (difference > kMeanDiffLimit) problems.push(`${name} differs from ${native} by ${(difference * 100).toFixed(2)}%`);
  }
}

async function click(page, point) {
  await page.mouse.click(point[0], point[1]);
}

// One pour by two clicks, each on a flask at rest; true when the board changed.
async function pour(page, from, to, what) {
  let probe = await waitFor(page, `flasks ${from} and ${to} at rest (${what})`,
                            (p) => p.flaskFree[from] && p.flaskFree[to] && p.flaskPoints[from] && p.flaskPoints[to]);
  const before = JSON.stringify(probe.board);
  await click(page, probe.flaskPoints[from]);
  await waitFor(page, `flask ${from} lifted (${what})`, (p) => !p.flaskFree[from] || JSON.stringify(p.board) !== before, 3000)
    .catch(() => null);
  await sleep(250);
  probe = await page.evaluate(() => window.decant.probe());
  await click(page, probe.flaskPoints[to]);
  const start = Date.now();
  while (Date.now() - start < 5000) {
    probe = await page.evaluate(() => window.decant.probe());
    if (JSON.stringify(probe.board) !== before || probe.resultShown) return true;
    await sleep(50);
  }
  return false;
}

// Plays the level in play to its result screen: the board is solved once, as autoplay does, and
// the moves are poured one by one; a pour that is not taken is tried again.
async function playLevel(page, level) {
  let probe = await waitFor(page, `level ${level}`, (p) => p.scene === 'GameScene' && p.level === level &&
                            p.flaskPoints.length > 0 && p.flaskPoints.every(Boolean) && p.plan.length > 0, 30000, true);
  const plan = probe.plan;
  let missed = 0;
  for (let next = 0; next < plan.length;) {
    const [from, to] = plan[next];
    if (await pour(page, from, to, `level ${level}`)) {
      ++next;
    } else {
      if (++missed > 3) fail(`the pour ${from}->${to} on level ${level} was not taken`);
      log(`the pour ${from}->${to} on level ${level} was not taken; trying again`);
    }
    await sleep(150);
  }
  return waitFor(page, `the result screen of level ${level}`, (p) => p.resultShown, 15000);
}

// Taps the result screen's next-level button (again, if a tap came too early) until the next
// level's board is in play.
async function nextLevel(page, level) {
  for (let taps = 0; ; ++taps) {
    const probe = await page.evaluate(() => window.decant.probe());
    if (!probe.resultShown && probe.level === level + 1 && probe.board && probe.flaskPoints.length > 0 && probe.flaskPoints.every(Boolean)) return;
    if (taps > 8) fail(`the next-level button of level ${level} did not take a tap`);
    if (probe.resultShown && probe.nextButtonPoint) await click(page, probe.nextButtonPoint);
    await sleep(1200);
  }
}

const browser = await puppeteer.launch({
  executablePath: process.env.DECANT_CHROMIUM || '/usr/bin/chromium-headless-shell',
  headless: 'shell',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--autoplay-policy=no-user-gesture-required', `--window-size=${kWidth},${kHeight}`],
});
let exitCode = 0;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1 });
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    if (process.env.DECANT_WEB_TEST_VERBOSE) console.log(`  [page] ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));

  const loadStart = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.decantFirstFrameAt !== undefined, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.decantFirstFrameAt);
  log(`figure load-to-first-frame-ms ${firstFrame.toFixed(0)} (navigation start to the game's first frame; wall ${Date.now() - loadStart} ms)`);
  const gl = await page.evaluate(() => {
    const context = document.createElement('canvas').getContext('webgl2') || document.createElement('canvas').getContext('webgl');
    const info = context && context.getExtension('WEBGL_debug_renderer_info');
    return context ? `${context.getParameter(context.VERSION)} / ${info ? context.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown renderer'}` : 'no WebGL';
  });
  log(`figure gl ${gl}`);

  await waitFor(page, 'level 1', (p) => p.scene === 'GameScene' && p.level === 1 && p.flaskPoints.length > 0);
  await sleep(1500);
  await shoot(page, 'level-01', 'level-01');
  for (const level of [1, 2, 3]) {
    const probe = await playLevel(page, level);
    log(`level ${level} won`);
    if (level === 1) {
      await sleep(1000);
      await shoot(page, 'result-01', null);
    }
    await nextLevel(page, level);
  }

  // Level 4 played until a flask is full of one colour (the game saves the board then), then a
  // reload: the level and that board come back.
  const completedFlasks = (board) => board.filter((f) => f.length > 0 && f[0] !== 0 && f.every((c) => c === f[0])).length;
  let probe = await waitFor(page, 'level 4 ready', (p) => p.plan.length > 0 && p.flaskPoints.every(Boolean), 30000, true);
  const level4Plan = probe.plan;
  const completedAtStart = completedFlasks(probe.board);
  for (let pours = 0; completedFlasks(probe.board) === completedAtStart; ++pours) {
    if (pours >= level4Plan.length) fail('level 4 completed no flask');
    const [from, to] = level4Plan[pours];
    if (!(await pour(page, from, to, 'level 4'))) fail(`the pour ${from}->${to} on level 4 was not taken`);
    await sleep(200);
    probe = await page.evaluate(() => window.decant.probe());
  }
  await sleep(1000);
  probe = await waitFor(page, 'the save to reach IndexedDB', (p) => p.pendingDataWrites === 0);
  const boardLeft = JSON.stringify(probe.board);
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.decantFirstFrameAt !== undefined, { timeout: 60000 });
  probe = await waitFor(page, 'level 4 after the reload', (p) => p.scene === 'GameScene' && p.flaskPoints.length > 0);
  if (probe.level !== 4) fail(`after the reload the level is ${probe.level}, not 4`);
  if (JSON.stringify(probe.board) !== boardLeft) fail(`after the reload the board is ${JSON.stringify(probe.board)}, not ${boardLeft}`);
  log('the reload kept level 4 and its board');

  await sleep(800);
  await click(page, probe.gearPoint);
  await waitFor(page, 'the settings panel', (p) => p.settingsOpen === true, 5000);
  await sleep(800);
  await shoot(page, 'settings', null);

  if (figures) {
    // Level 12 by the same plan, then frame times while a pour animates.
    await page.keyboard.press('Escape');
    const closed = await waitFor(page, 'Escape to close the settings', (p) => p.settingsOpen === false, 2000).catch(() => null);
    if (!closed) await click(page, probe.gearPoint);
    await waitFor(page, 'the settings panel to close', (p) => p.settingsOpen === false, 5000);
    for (let level = 4; level < 12; ++level) {
      await playLevel(page, level);
      await nextLevel(page, level);
    }
    await sleep(1500);
    await shoot(page, 'level-12', 'level-12');
    probe = await waitFor(page, 'level 12 ready', (p) => p.plan.length > 0 && p.flaskPoints.every(Boolean), 30000, true);
    const samples = [];
    const [f12, t12] = probe.plan[0];
    const pouring = pour(page, f12, t12, 'level 12');
    let last = -1;
    const until = Date.now() + 1500;
    while (Date.now() < until) {
      const p = await page.evaluate(() => window.decant.probe());
      if (p.framesRun !== last) samples.push(p.lastFrameMs);
      last = p.framesRun;
      await sleep(16);
    }
    await pouring;
    samples.sort((a, b) => a - b);
    const median = samples[Math.floor(samples.length / 2)] || 0;
    log(`figure level-12-frame-ms median ${median.toFixed(2)} p90 ${(samples[Math.floor(samples.length * 0.9)] || 0).toFixed(2)} over ${samples.length} frames`);
  }
} catch (error) {
  problems.push(String(error && error.message || error));
} finally {
  await browser.close();
}
for (const problem of problems) console.error(`[web-test] FAIL ${problem}`);
if (problems.length) exitCode = 1;
else log('passed');
process.exit(exitCode);
