// SPDX-License-Identifier: MIT
// The game in headless chromium, as a player meets it: the title comes up,
// Play by mouse, clicks remove groups and the score moves, keyboard play,
// pause and resume, a game ended and a name entered, a reload that keeps the
// table, the replay downloaded from the page checked by the desktop game, and
// the page's fresh start once the player quits.
//
// Usage: node browser.mjs <page address> <desktop brixfall> <output folder> [--measure SECONDS]
// With --measure it also plays SECONDS at three clicks a second and prints the
// tick period, the audio underruns and the browser's CPU time (Linux /proc).
import { chromium } from 'playwright-core';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [address, desktopGame, out, ...rest] = process.argv.slice(2);
const measureSeconds = rest[0] === '--measure' ? Number(rest[1] || 20) : 0;
mkdirSync(out, { recursive: true });

const home = '/home/web_user';
const byType = {}; // the browser's CPU seconds by process type, at the last look
const settingsFile = home + '/.config/Orbelwick/TandrifelBrixfall.reg';

function fail(message) {
  throw new Error(message);
}

function findChromium() {
  if (process.env.BRIX_CHROMIUM)
    return process.env.BRIX_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found)
      return found;
  }
  fail('no chromium on PATH (set BRIX_CHROMIUM)');
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  // No connections of the browser's own: this machine reaches none.
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'],
});
// BRIX_WEB_LOCALE=de-DE: the browser's language, for playing a translation.
const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true,
  locale: process.env.BRIX_WEB_LOCALE || 'en-US' });
const log = [];
async function openPage(where) {
  const opened = await where.newPage();
  opened.on('console', (message) => log.push(`${message.type()}: ${message.text()}`));
  opened.on('pageerror', (error) => log.push(`page error: ${error.message}`));
  return opened;
}
// The page played; taps in place of clicks once `tapping`.
let page = await openPage(context);
let tapping = false;

let step = 'start';
const shot = (name) => page.screenshot({ path: path.join(out, name + '.png') });

// The picture's own pixels, in game coordinates.
const rgb = (x, y) => page.evaluate(([px, py]) => {
  const canvas = document.getElementById('canvas');
  return Array.from(canvas.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3));
}, [x, y]);
const regionSum = (x, y, w, h) => page.evaluate(([px, py, pw, ph]) => {
  const data = document.getElementById('canvas').getContext('2d').getImageData(px, py, pw, ph).data;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4)
    sum = (sum * 31 + data[i] * 3 + data[i + 1] * 5 + data[i + 2] * 7) % 1000000007;
  return sum;
}, [x, y, w, h]);
const families = {
  green: ([r, g, b]) => g > r + 30 && g > b + 10,
  orange: ([r, g, b]) => r > 150 && r > g + 20 && g > b + 30,
  light: ([r, g, b]) => r > 110 && g > 110 && b > 110,
  dark: ([r, g, b]) => r < 70 && g < 80 && b < 110,
  red: ([r, g, b]) => r > g + 60 && r > b + 60,
};
async function waitFor(what, x, y, family, seconds = 20) {
  step = what;
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const colour = await rgb(x, y);
    if (families[family](colour))
      return;
    if (Date.now() > until) {
      await shot('failed');
      fail(`${what}: (${x}, ${y}) is ${colour}, not ${family}`);
    }
    await page.waitForTimeout(100);
  }
}
async function click(x, y) {
  const box = await page.locator('#canvas').boundingBox();
  const scale = box.width / 640;
  const [px, py] = [box.x + (x + 0.5) * scale, box.y + (y + 0.5) * scale];
  await (tapping ? page.touchscreen.tap(px, py) : page.mouse.click(px, py));
}
const score = () => regionSum(400, 95, 210, 40);
const readSettings = () => page.evaluate((file) => {
  try {
    return Module.FS.readFile(file, { encoding: 'utf8' });
  } catch (e) {
    return '';
  }
}, settingsFile);

async function reachTitle() {
  const started = Date.now();
  step = 'the first picture';
  while (!(await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const context = window.Module && canvas.getContext('2d');
    if (!context)
      return false;
    const d = context.getImageData(320, 240, 1, 1).data;
    return d[0] + d[1] + d[2] > 0;
  }))) {
    if (Date.now() - started > 30000)
      fail('no picture within 30 s');
    await page.waitForTimeout(20);
  }
  // The page's clock counts from the navigation.
  const firstPicture = await page.evaluate(() => performance.now());
  // The loading screen ends at a click once the game is loaded.
  const until = Date.now() + 30000;
  // (left of the button's word, which is longer in some languages)
  while (!families.green(await rgb(140, 344))) {
    if (Date.now() > until)
      fail('no title within 30 s');
    await click(630, 10);
    await page.waitForTimeout(100);
  }
  return { firstPicture, title: await page.evaluate(() => performance.now()) };
}

const results = {};
try {
  await page.goto(address);
  const reached = await reachTitle();
  results.firstPictureMs = Math.round(reached.firstPicture);
  results.titleAfterClickMs = Math.round(reached.title);
  await shot('title');

  // Play by mouse; clicks on the board remove groups and score.
  await click(200, 344);
  await waitFor('play', 454, 250, 'orange');
  await page.waitForTimeout(1000);
  const before = await score();
  for (const [x, y] of [[60, 420], [100, 400], [180, 410], [260, 420], [320, 400], [140, 380], [200, 380],
    [240, 400], [300, 380], [80, 390]]) {
    await click(x, y);
    await page.waitForTimeout(300);
  }
  await shot('playing');
  step = 'the score after clicks';
  if (await score() === before)
    fail('ten clicks on the board did not change the score');

  // Keyboard play: the cursor moves with the arrows, Space removes a group.
  step = 'keyboard play';
  const keyed = await score();
  // The cursor walks the board row by row, a snake's way, until a press
  // of Space lands on a group.
  await page.keyboard.press('ArrowDown'); // the first press shows the cursor
  let moved = false;
  for (let i = 0; i < 160 && !moved; ++i) {
    await page.keyboard.press('Space');
    await page.waitForTimeout(120);
    moved = (await score()) !== keyed;
    await page.keyboard.press(i % 10 === 9 ? 'ArrowUp' : Math.floor(i / 10) % 2 ? 'ArrowLeft' : 'ArrowRight');
  }
  if (!moved)
    fail('the cursor walked the board and no press of Space changed the score');

  // Pause, and any key resumes.
  await page.keyboard.press('p');
  await waitFor('the pause', 454, 250, 'light');
  if (!families.dark(await rgb(150, 100)))
    fail('the board is not covered while paused');
  await shot('paused');
  await page.keyboard.press('Space');
  await waitFor('the resume', 454, 250, 'orange');

  // End the game from the quit dialog; the score asks for a name.
  await click(558, 350);
  await waitFor('the quit dialog', 110, 318, 'red');
  await click(200, 261);
  await page.waitForTimeout(1000);
  step = 'the name';
  await page.keyboard.type('webplayer', { delay: 40 });
  await page.keyboard.press('Enter');
  await page.waitForTimeout(1000);
  await shot('table');
  const persisted = await page.evaluate(() => Module.brixPersisted());
  step = 'the table stored';
  const stored = await readSettings();
  if (!stored.includes('"webplayer"'))
    fail('the settings hold no entry for the name entered');
  const until = Date.now() + 10000;
  while ((await page.evaluate(() => Module.brixPersisted())) <= persisted && Date.now() < until)
    await page.waitForTimeout(100);

  // The replay, downloaded from the page, checks out on the desktop.
  step = 'the replay download';
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const replay = path.join(out, download.suggestedFilename());
  await download.saveAs(replay);
  const verdict = spawnSync(desktopGame, ['--replay', replay, '--verify'], { encoding: 'utf8' });
  results.verify = (verdict.stdout + verdict.stderr).trim();
  if (verdict.status !== 0 || !/ match\b/.test(verdict.stdout))
    fail(`the downloaded replay does not verify (status ${verdict.status}): ${results.verify}`);

  // A reload keeps the table.
  step = 'the reload';
  await page.reload();
  await reachTitle();
  step = 'the table after the reload';
  if (!(await readSettings()).includes('"webplayer"'))
    fail('after a reload the settings hold no entry for the name entered');
  await shot('after-reload');

  if (measureSeconds > 0)
    results.measure = await measure(measureSeconds);
  results.underruns = await page.evaluate(() => Module.brixAudioUnderruns());

  await quitAndStartAgain();
  await watchBroken();

  await watchReplay(replay);
  await playByTouch();
  console.log(JSON.stringify(results, null, 2));
  console.log('web: title, mouse play, keyboard play, pause, name entry, reload, replay verified, quit and fresh start, replay watched, touch, gamepad');
} catch (error) {
  // What the player's folder held, for the report.
  const files = await page.evaluate((top) => {
    const found = [];
    const walk = (dir) => {
      for (const name of Module.FS.readdir(dir)) {
        if (name === '.' || name === '..')
          continue;
        const full = dir + '/' + name;
        if (Module.FS.isDir(Module.FS.stat(full).mode))
          walk(full);
        else
          found.push(full);
      }
    };
    try {
      walk(top);
    } catch (e) {
      found.push(String(e));
    }
    return found;
  }, home).catch(() => []);
  log.push('files: ' + files.join(' '));
  await shot('failed').catch(() => {});
  writeFileSync(path.join(out, 'console.txt'), log.join('\n') + '\n');
  console.error(`web test failed at ${step}: ${error.message}`);
  console.error(log.slice(-30).join('\n'));
  await browser.close();
  process.exit(1);
}
writeFileSync(path.join(out, 'console.txt'), log.join('\n') + '\n');
await browser.close();

// Quit, then "Quit Brixfall", on the title ends the program: the page says so
// over the last picture, and its button, focused, starts the game afresh at
// Return.
async function quitAndStartAgain() {
  await click(558, 350);
  await waitFor('the quit dialog on the title', 110, 318, 'red');
  await click(200, 317);
  step = 'the page after the program';
  await page.waitForSelector('#ended.up', { timeout: 10000 });
  const said = await page.evaluate(() => ({
    text: document.querySelector('#ended p').textContent,
    focused: document.activeElement === document.querySelector('#ended button'),
  }));
  if (said.text !== 'The game has ended.' || !said.focused)
    fail(`after the quit the page shows ${JSON.stringify(said)}`);
  await shot('ended');
  step = 'the fresh start';
  await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
  await reachTitle();
}

// A file that is no replay: the program's error box, and after its OK the
// program's failure keeps those words on the page, with a start that
// watches nothing.
async function watchBroken() {
  step = 'watching a broken replay';
  const broken = path.join(out, 'broken.replay');
  writeFileSync(broken, 'not a replay\n');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#watch')]);
  await Promise.all([page.waitForEvent('load'), chooser.setFiles(broken)]);
  await page.waitForSelector('#box.up', { timeout: 30000 });
  const message = await page.textContent('#box p');
  await page.keyboard.press('Enter');
  step = 'the page after the failure';
  await page.waitForSelector('#ended.up', { timeout: 10000 });
  const said = await page.evaluate(() => ({
    text: document.querySelector('#ended p').textContent,
    focused: document.activeElement === document.querySelector('#ended button'),
  }));
  if (!message.includes('cannot be watched') || said.text !== message || !said.focused)
    fail(`after the box ${JSON.stringify(message)} the page shows ${JSON.stringify(said)}`);
  await shot('failed-watch');
  await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
  await reachTitle();
}

// The replay opened through the page's "Watch a replay…" plays by itself:
// the game starts without a click on Play and its score moves while nobody
// touches the board.
async function watchReplay(file) {
  step = 'opening a replay to watch';
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#watch')]);
  await Promise.all([page.waitForEvent('load'), chooser.setFiles(file)]);
  step = 'watching the replay';
  const scores = new Set();
  const until = Date.now() + 30000;
  while (scores.size < 3) {
    if (Date.now() > until) {
      await shot('failed');
      fail(`the watched replay did not play: ${scores.size} scores seen`);
    }
    // The loading screen ends at a click beside the board; the replay
    // itself shows the Pause button of a game under way.
    if (families.orange(await rgb(454, 250)))
      scores.add(await score());
    else
      await click(630, 10);
    await page.waitForTimeout(150);
  }
  await shot('watching');
}

// A second visitor on a touch screen: a tap is a click (Play, then groups
// removed), and neither a swipe nor a pinch moves or zooms the page. A
// gamepad's Start pauses and resumes.
async function playByTouch() {
  step = 'touch: the title';
  const touchContext = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true });
  // Neither Playwright nor the DevTools protocol emulates gamepads: the
  // browser's Gamepad API answers with one of ours, a standard pad that
  // SDL finds as the game starts.
  await touchContext.addInitScript(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const pad = { id: 'Brixfall test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
      axes: [0, 0, 0, 0], buttons };
    navigator.getGamepads = () => [pad, null, null, null];
    window.brixTestPad = (button, down) => {
      buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    };
  });
  page = await openPage(touchContext);
  tapping = true;
  await page.goto(address);
  await reachTitle();
  await click(200, 344);
  await waitFor('touch: play', 454, 250, 'orange');
  await page.waitForTimeout(1000);
  step = 'touch: taps on the board';
  const before = await score();
  const spots = [[60, 420], [100, 400], [180, 410], [260, 420], [320, 400], [140, 380], [200, 380], [240, 400]];
  let scored = false;
  for (let i = 0; i < spots.length && !scored; ++i) {
    await click(...spots[i]);
    await page.waitForTimeout(300);
    scored = (await score()) !== before;
  }
  if (!scored)
    fail('taps on the board did not change the score');
  step = 'touch: a swipe and a pinch';
  const placed = await page.locator('#canvas').boundingBox();
  const cdp = await touchContext.newCDPSession(page);
  const point = (x, y) => ({ touchPoints: [{ x, y }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', ...point(500, 600) });
  for (let y = 580; y >= 200; y -= 40)
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', ...point(500, y) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.send('Input.synthesizePinchGesture', { x: 500, y: 400, scaleFactor: 2.5, gestureSourceType: 'touch' });
  await page.waitForTimeout(300);
  const view = await page.evaluate(() => ({ x: window.scrollX, y: window.scrollY, scale: window.visualViewport.scale }));
  const after = await page.locator('#canvas').boundingBox();
  if (view.x || view.y || view.scale !== 1 || JSON.stringify(after) !== JSON.stringify(placed))
    fail(`the page moved under touch: ${JSON.stringify({ view, placed, after })}`);

  // The pad's Start pauses the game and resumes it.
  const start = async () => {
    await page.evaluate(() => window.brixTestPad(9, true));
    await page.waitForTimeout(150);
    await page.evaluate(() => window.brixTestPad(9, false));
  };
  await start();
  await waitFor('gamepad: Start pauses', 454, 250, 'light');
  await start();
  await waitFor('gamepad: Start resumes', 454, 250, 'orange');
  await touchContext.close();
}

// Plays `seconds` at three clicks a second and reports the period of the
// game's frames (the pictures it puts on the canvas), underruns and the
// browser's CPU time.
async function measure(seconds) {
  await click(200, 344);
  await waitFor('play for the measure', 454, 250, 'orange');
  const cpuBefore = browserCpuSeconds();
  const typesBefore = { ...byType };
  const underrunsBefore = await page.evaluate(() => Module.brixAudioUnderruns());
  // The game's own frames: every picture it sends to the canvas.
  await page.evaluate(() => {
    window.brixFrames = [];
    const present = Module.brixPresent;
    Module.brixPresent = (...args) => {
      window.brixFrames.push(performance.now());
      present(...args);
    };
  });
  const firstTick = await page.evaluate(() => Module._brix_loop_ticks());
  const started = Date.now();
  const spots = [[60, 420], [100, 400], [180, 410], [260, 420], [320, 400], [140, 380]];
  for (let i = 0; Date.now() - started < seconds * 1000; ++i) {
    await click(...spots[i % spots.length]);
    await page.waitForTimeout(333);
  }
  const wall = (Date.now() - started) / 1000;
  const cpu = browserCpuSeconds() - cpuBefore;
  const frames = await page.evaluate(() => window.brixFrames);
  // The render loop's ticks over the same time, from its own record; a
  // rest of the loop (ticks counted, not run) is no period.
  const ticks = (await page.evaluate(() => Module.brixLoopTicks())).filter(([n]) => n >= firstTick);
  const gameClock = [];
  const fineClock = [];
  for (let i = 1; i < ticks.length; ++i) {
    if (ticks[i][0] !== ticks[i - 1][0] + 1)
      continue;
    gameClock.push(ticks[i][1] - ticks[i - 1][1]);
    fineClock.push(ticks[i][2] - ticks[i - 1][2]);
  }
  return {
    seconds: wall,
    browserCpuPercent: (100 * cpu) / wall,
    byProcess: Object.fromEntries(Object.entries(byType).map(([type, time]) => [type, (100 * (time - (typesBefore[type] || 0))) / wall])),
    tickPeriodMs: { ...statistics(fineClock), gameClock: statistics(gameClock), rests: ticks.length - 1 - fineClock.length },
    tickWorkMs: statistics(ticks.map((entry) => entry[3])),
    framePeriodMs: statistics(frames.slice(1).map((t, i) => t - frames[i])),
    underruns: (await page.evaluate(() => Module.brixAudioUnderruns())) - underrunsBefore,
  };
}

function statistics(values) {
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  const deviation = Math.sqrt(values.reduce((a, b) => a + (b - mean) * (b - mean), 0) / values.length);
  return { mean, deviation, count: values.length, min: Math.min(...values), max: Math.max(...values) };
}

// User and system time of every process of the browser, in seconds.
function browserCpuSeconds() {
  for (const type of Object.keys(byType))
    delete byType[type];
  // The browser's processes are all descendants of this one.
  const pid = process.pid;
  const ticks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry))
      continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(entry), { parent: Number(fields[1]), time: Number(fields[11]) + Number(fields[12]) });
    } catch (e) {
      // gone meanwhile
    }
  }
  let total = 0;
  const visit = (id) => {
    if (id !== pid && children.get(id)) {
      total += children.get(id).time;
      let type = 'browser';
      try {
        type = (/--type=([\w-]+)/.exec(readFileSync(`/proc/${id}/cmdline`, 'utf8')) || [0, 'browser'])[1];
        if (type === 'utility')
          type += ':' + ((/--utility-sub-type=([\w.-]+)/.exec(readFileSync(`/proc/${id}/cmdline`, 'utf8')) || [0, ''])[1]);
      } catch (e) {
        // gone meanwhile
      }
      byType[type] = (byType[type] || 0) + children.get(id).time / ticks;
      if (type === 'renderer') {
        // Its threads by name: the page's own, the workers the game's threads run on, the compositor.
        for (const task of readdirSync(`/proc/${id}/task`)) {
          try {
            const stat = readFileSync(`/proc/${id}/task/${task}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            const name = 'renderer:' + stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/[\d/]+$/, '');
            byType[name] = (byType[name] || 0) + (Number(fields[11]) + Number(fields[12])) / ticks;
          } catch (e) {
            // gone meanwhile
          }
        }
      }
    }
    for (const [child, info] of children)
      if (info.parent === id)
        visit(child);
  };
  visit(pid);
  return total / ticks;
}
