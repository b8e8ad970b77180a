// The web build played in a real browser: Debian's chromium, driven by playwright-core, as a
// phone (390x844 CSS pixels, touch, device pixel ratio 3). Run by scripts/web-test.sh, which
// builds the page, serves it and records the run the last tests replay:
//
//   STACKRUN_WEB_URL   the served page, e.g. http://127.0.0.1:43121/
//   STACKRUN_RUN       a recorded input file that wins SCENE headless
//   STACKRUN_RUN_REPORT  that run's `stackrun-sim play --input` report (one JSON line)
//   STACKRUN_SCENE     the scene the run was recorded on
//   STACKRUN_PROFILE   an empty folder for the browser profile (kept IndexedDB across reloads)
//   STACKRUN_WEB_SHOTS (optional) a folder to keep the screenshots in, to look at them
//
// The tests run in order on one browser, as one player's session: the page comes up with the
// start menu, a tap starts the run, a recorded finger path steers it, the replayed run wins, the
// win panel's button moves on to the next level with the run's gems, that progress survives a
// reload, and a damaged store is moved aside. Where the browser cannot start at all, every test
// is skipped with the reason.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const url = process.env.STACKRUN_WEB_URL;
const scene = process.env.STACKRUN_SCENE;
const recorded = fs.readFileSync(process.env.STACKRUN_RUN, 'utf8');
const headlessReport = JSON.parse(fs.readFileSync(process.env.STACKRUN_RUN_REPORT, 'utf8'));

const phone = { width: 390, height: 844, scale: 3 };
// The headless tool's screen, which the recorded run's pixels are counted on.
const simScreen = { width: 540, height: 960 };
const firstFrameTimeoutMs = 60000;
const replayTimeoutMs = 240000;

let context = null;
let page = null;
let skipReason = '';
const consoleErrors = [];
let expectedErrors = [];  // console errors a test provokes on purpose
const figures = {};

async function launch() {
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (error) {
    skipReason = `playwright-core is not installed (${error.message})`;
    return;
  }
  try {
    context = await chromium.launchPersistentContext(process.env.STACKRUN_PROFILE, {
      executablePath: process.env.STACKRUN_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      viewport: { width: phone.width, height: phone.height },
      deviceScaleFactor: phone.scale,
      isMobile: true,
      hasTouch: true,
      // WebGL 2 on the CPU; no updates or first-run pages in a test.
      args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
             '--disable-background-networking', '--disable-component-update', '--no-first-run'],
    });
  } catch (error) {
    skipReason = `the browser cannot start here: ${error.message.split('\n')[0]}`;
    return;
  }
  page = context.pages()[0] || await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(`page error: ${error.message}`));
  // The recorded run is handed to the page as if it sat next to it.
  await page.route('**/replay/run.txt', (route) => route.fulfill({ body: recorded, contentType: 'text/plain' }));
}

function skipIfNoBrowser(t) {
  if (!skipReason) return false;
  t.skip(skipReason);
  return true;
}

async function open(query = '') {
  const started = Date.now();
  await page.goto(url + query);
  await page.waitForFunction(
    () => window.Module && Module.stackrun && (Module.stackrun.firstFrameMs || Module.stackrun.error),
    null, { timeout: firstFrameTimeoutMs });
  const state = await page.evaluate(() => Module.stackrun);
  assert.equal(state.error, undefined, `the game did not start: ${state.error}`);
  return { firstFrameMs: state.firstFrameMs, wallMs: Date.now() - started };
}

// The game's own view of itself, refreshed by the page a few times a second, once `predicate`
// (a function of it, or its source) holds.
async function gameState(predicate, what, timeoutMs = 20000) {
  const handle = await page.waitForFunction(
    (source) => {
      const game = window.Module && Module.stackrun && Module.stackrun.game;
      return game && new Function('game', `return (${source})(game)`)(game) ? game : null;
    },
    typeof predicate === 'string' ? predicate : predicate.toString(), { timeout: timeoutMs }).catch(() => null);
  assert.ok(handle, `timed out waiting until ${what}`);
  return handle.jsonValue();
}

async function storeSettled() {
  await page.waitForFunction(() => Module.stackrunStorage && Module.stackrunStorage.state === 1 &&
                                   !Module.stackrunStorage.busy);
}

async function savedStore() {
  return page.evaluate(() => {
    const out = {};
    for (const name of FS.readdir('/data')) {
      if (name === '.' || name === '..') continue;
      out[name] = FS.readFile('/data/' + name, { encoding: 'utf8' });
    }
    return out;
  });
}

// A screenshot of the page, kept under STACKRUN_WEB_SHOTS when that is set.
async function screenshot(name) {
  const png = await page.screenshot();
  if (process.env.STACKRUN_WEB_SHOTS) {
    fs.mkdirSync(process.env.STACKRUN_WEB_SHOTS, { recursive: true });
    fs.writeFileSync(path.join(process.env.STACKRUN_WEB_SHOTS, `${name}.png`), png);
  }
  return png;
}

// A finger's tap on a control the game reports as shown (fractions of the screen, from the top
// left), in CSS pixels of the canvas.
async function tapControl(name) {
  const shown = `(g) => g.controls && g.controls[${JSON.stringify(name)}] !== undefined`;
  const game = await gameState(shown, `the ${name} control is shown`);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  const [fx, fy] = game.controls[name];
  await page.touchscreen.tap(box.x + fx * box.width, box.y + fy * box.height);
}

// A picture of the game: many colours, and no one colour over nearly all of the screen (the
// start menu is two thirds sky; a blank or a cleared-only canvas is one colour).
async function assertShowsGame(png) {
  const stats = await pictureStats(png);
  figures.screenshot_colours = Math.min(figures.screenshot_colours || Infinity, stats.colours);
  assert.ok(stats.colours > 40, `only ${stats.colours} colours on screen`);
  assert.ok(stats.commonest < 0.85, `${Math.round(stats.commonest * 100)}% of the screen is one colour`);
}

// Distinct colours (to 4 bits a channel) and the share of the commonest, over a screenshot.
async function pictureStats(png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context2d = canvas.getContext('2d');
    context2d.drawImage(image, 0, 0);
    const data = context2d.getImageData(0, 0, image.width, image.height).data;
    const counts = new Map();
    for (let i = 0; i < data.length; i += 16) {
      const key = ((data[i] >> 4) << 8) | ((data[i + 1] >> 4) << 4) | (data[i + 2] >> 4);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const samples = data.length / 16;
    return { colours: counts.size, commonest: Math.max(...counts.values()) / samples };
  }, png.toString('base64'));
}

// The recorded run's pointer rows as CSS pixels on the phone: the same share of the screen.
function recordedPath(seconds) {
  const rows = [];
  for (const line of recorded.split('\n')) {
    const fields = line.trim().split(/\s+/);
    if (fields.length !== 4 || line.startsWith('#')) continue;
    const [time, x, y, phase] = [Number(fields[0]), Number(fields[1]), Number(fields[2]), fields[3]];
    if (time > seconds) break;
    rows.push({
      time, phase,
      x: (x / simScreen.width) * phone.width,
      y: ((simScreen.height - 1 - y) / simScreen.height) * phone.height,
    });
  }
  return rows;
}

before(launch);
after(async () => {
  if (context) await context.close();
  for (const [name, value] of Object.entries(figures)) console.log(`# figure ${name}: ${value}`);
});

test('the page draws its first frame at the phone\'s full resolution, under 10 MB sent', async (t) => {
  if (skipIfNoBrowser(t)) return;
  const { firstFrameMs, wallMs } = await open();
  figures.first_frame_ms = Math.round(firstFrameMs);
  figures.first_frame_wall_ms = wallMs;
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height };
  });
  assert.deepEqual(canvas, { width: phone.width * phone.scale, height: phone.height * phone.scale });
  const sent = await page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return entries.reduce((sum, e) => sum + e.transferSize, 0);
  });
  figures.transferred_bytes = sent;
  assert.ok(sent > 0 && sent < 10e6, `the page sent ${sent} bytes`);
});

test('the start menu is up until a tap, which starts the run and the sound', async (t) => {
  if (skipIfNoBrowser(t)) return;
  const before = await gameState((g) => g.running !== undefined && g.menu !== undefined, 'the level is up');
  assert.equal(before.running, false);
  assert.equal(before.menu, true, 'the start menu shows before the first touch');
  await assertShowsGame(await screenshot('start-menu'));
  // Whatever the browser's autoplay rules, the page starts its sound on the first gesture.
  assert.equal(await page.evaluate(() => Module.stackrunAudio.started), false);
  await page.touchscreen.tap(phone.width / 2, phone.height * 0.7);
  const after = await gameState((g) => g.running, 'the player runs');
  assert.equal(after.menu, false, 'the start menu is gone once the run starts');
  assert.equal(await page.evaluate(() => Module.stackrunAudio.started), true);
  await page.waitForFunction(() => Module.stackrunAudio.context.state === 'running', null, { timeout: 5000 });
});

test('a hidden page pauses the game and its sound, and showing it resumes them', async (t) => {
  if (skipIfNoBrowser(t)) return;
  // Headless tabs never go to the background, so the page is told it went there.
  const setHidden = (hidden) => page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                         get: () => (value ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await page.waitForFunction(() => Module.stackrun.paused === true &&
                                   Module.stackrunAudio.context.state === 'suspended');
  const frames = await page.evaluate(() => Module.stackrun.frames);
  await page.waitForTimeout(700);
  assert.equal(await page.evaluate(() => Module.stackrun.frames), frames, 'frames went on');
  await setHidden(false);
  await page.waitForFunction(() => Module.stackrun.paused === false &&
                                   Module.stackrunAudio.context.state === 'running');
});

test('a drag along a recorded finger path starts the run, steers the stack and shows it', async (t) => {
  if (skipIfNoBrowser(t)) return;
  await open();
  await gameState((g) => g.running === false, 'a fresh level waits for the first touch');
  // The first seconds of the recorded run as real touches, from its first "down".
  const path = recordedPath(10);
  assert.equal(path[0].phase, 'down');
  const client = await context.newCDPSession(page);
  const touch = (type, row) => client.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: row.x, y: row.y, id: 1 }],
  });
  const xs = [];
  let runShot = null;  // a few seconds in: the track, the stack and the run's interface
  const startMs = Date.now();
  await touch('touchStart', path[0]);
  for (const row of path.slice(1)) {
    const wait = startMs + row.time * 1000 - Date.now();
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
    await touch('touchMove', row);
    if (xs.length < Math.floor(row.time * 4)) {
      xs.push(await page.evaluate(() => Module.stackrun.game.steer_x));
    }
    if (!runShot && row.time >= 3) runShot = await screenshot('run');
  }
  await touch('touchEnd', path[path.length - 1]);
  const game = await gameState(() => true, 'the game reports its state');
  assert.equal(game.running, true, 'the first touch started the run');
  const fingerSpread = Math.max(...path.map((r) => r.x)) - Math.min(...path.map((r) => r.x));
  const spread = Math.max(...xs) - Math.min(...xs);
  figures.finger_path_css_px = fingerSpread.toFixed(0);
  figures.steered_units = spread.toFixed(2);
  assert.ok(fingerSpread > 20, 'the recorded path should move the finger sideways');
  assert.ok(spread > 0.3, `the stack moved ${spread} units sideways: ${xs.join(' ')}`);
  await assertShowsGame(runShot);
});

test('the run recorded headless wins in the browser with the same report', async (t) => {
  if (skipIfNoBrowser(t)) return;
  assert.equal(headlessReport.outcome, 'win', 'the recorded run must win headless to begin with');
  await open(`?scene=${encodeURIComponent(scene)}&input=replay/run.txt`);
  const handle = await page.waitForFunction(() => Module.stackrun.report || Module.stackrun.error,
                                            null, { timeout: replayTimeoutMs });
  const report = await handle.jsonValue();
  assert.equal(typeof report, 'object', `the replay stopped: ${report}`);
  assert.deepEqual(report, headlessReport);
});

test('the win panel\'s button moves on to the next level with the run\'s gems saved', async (t) => {
  if (skipIfNoBrowser(t)) return;
  // Early levels ask for a rating before the win panel: the player closes the prompt.
  const asked = await gameState((g) => g.controls.rate_close !== undefined ||
                                       (g.win_panel && g.controls.next !== undefined),
                                'the rating prompt or the win panel shows');
  if (asked.controls.rate_close !== undefined) await tapControl('rate_close');
  const won = await gameState((g) => g.win_panel && g.controls.next !== undefined,
                              'the win panel shows its next button');
  await assertShowsGame(await screenshot('win-panel'));
  await tapControl('next');
  const next = await gameState(`(g) => g.level === ${won.level + 1}`, 'the next level is saved');
  assert.ok(next.gems >= headlessReport.run_gems * headlessReport.multiplier,
            `${next.gems} gems saved for a run of ${headlessReport.run_gems} at x${headlessReport.multiplier}`);
});

test('saved progress survives a reload', async (t) => {
  if (skipIfNoBrowser(t)) return;
  await storeSettled();
  const saved = await savedStore();
  assert.ok('prefs.json' in saved, `the game saved nothing: ${Object.keys(saved)}`);
  figures.saved_progress = saved['prefs.json'];
  const game = await gameState(() => true, 'the game reports its state');
  assert.ok(game.level > 1 && game.gems > 0, `nothing won to keep: ${JSON.stringify(game)}`);
  await open();
  assert.deepEqual(await savedStore(), saved);
  const reloaded = await gameState((g) => g.menu !== undefined, 'the saved level is up');
  assert.equal(reloaded.level, game.level);
  assert.equal(reloaded.gems, game.gems);
});

test('a damaged store is moved aside, reported, and the game starts from defaults', async (t) => {
  if (skipIfNoBrowser(t)) return;
  await storeSettled();
  await page.evaluate(() => new Promise((resolve, reject) => {
    FS.writeFile('/data/prefs.json', '{"version":1,"ints":{"Gem":');
    FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
  }));
  const errorsBefore = consoleErrors.length;
  await open();
  const reported = consoleErrors.slice(errorsBefore);
  assert.ok(reported.some((line) => line.includes('prefs.json')), `console: ${reported.join(' | ')}`);
  expectedErrors = reported;
  await storeSettled();
  const names = Object.keys(await savedStore());
  assert.ok(names.some((name) => name.startsWith('prefs.json.corrupt-')), `store: ${names}`);
  const game = await gameState(() => true, 'the game reports its state');
  assert.equal(game.gems, 0);
});

test('the console shows no errors', async (t) => {
  if (skipIfNoBrowser(t)) return;
  const unexpected = consoleErrors.filter((line) => !expectedErrors.includes(line));
  assert.deepEqual(unexpected, []);
});
