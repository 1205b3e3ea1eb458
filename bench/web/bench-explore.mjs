// The Explore section's speed in real browsers, the page at 1366 by 768 with the section open. First the
// horizontal angle's slider dragged by the mouse to and fro for 3 s, a move every 8 ms, so that its
// values come faster than the pictures: the whole pictures (putImageData of 500 by 500) the canvas gets
// a second, and the time from the last value's input event to its picture. Then each of the player's
// presets played with Loop on, to about 1000 frames or 40 s (the turning cube to its last frame, 360
// at 12 a second): the frames shown late per thousand shown, those rushed to catch up, the longest
// wait between two, and the rate kept, first frame to last, against the preset's. Prints tables; the
// targets stand beside the figures and are never enforced.
//   node bench/web/bench-explore.mjs [SITE]      SITE: ORMELIN_SITE, or build-web/site
// ORMELIN_BENCH_BROWSERS=chromium,firefox (the default),webkit chooses the browsers; a missing program
// is left out. WebKit (webkit.mjs) runs in a window of that size, its page the toolbar's height less;
// WebDriver cannot run a script before the page's own, so there the probe comes once the page is
// ready, before anything measured, and the drag is one chain of WebDriver's actions, timed by the driver.
// ORMELIN_BENCH_PARTS=drag,play chooses the parts; ORMELIN_BENCH_FRAMES=N plays at most N frames a preset.
// Each measurement is a fresh load, so that no drawing carries over; a fresh profile too, but in
// WebKit, whose one session keeps the section's state from load to load.
import {cpus} from 'node:os';
import {resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {browserPath, launch} from '../../web/tests/browsers.mjs';
import {serve} from '../../web/tests/serve.mjs';
import {launchWebKit, webKitInstalled} from './webkit.mjs';

const repository = fileURLToPath(new URL('../..', import.meta.url));
const site = resolve(process.argv[2] || process.env.ORMELIN_SITE || resolve(repository, 'build-web/site'));
const kinds = (process.env.ORMELIN_BENCH_BROWSERS || 'chromium,firefox').split(',').filter(Boolean);
const parts = (process.env.ORMELIN_BENCH_PARTS || 'drag,play').split(',');
const mostFrames = Number(process.env.ORMELIN_BENCH_FRAMES) || Infinity;

const viewport = {width: 1366, height: 768};
const dragMs = 3000;
const moveMs = 8;
const sweepMs = 500; // there and back: about 180 px a second on a track of 100, more than a px a move
const drags = 3; // of each browser; the median of each figure is shown
const presets = [
  {value: 'turn', fps: 12, frames: 360},
  {value: 'cut', fps: 25, frames: 1000},
];

const fixed = (value, digits = 1) => (Number.isFinite(value) ? value.toFixed(digits) : '-');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// In the page: the time of each whole picture put on a canvas, and of each value the slider takes.
function probe() {
  const bench = (window.ormelinBench = {puts: [], inputs: []});
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (data, ...rest) {
    if (data.width === 500 && data.height === 500) bench.puts.push(performance.now());
    return put.call(this, data, ...rest);
  };
  addEventListener(
    'input',
    ({target}) => {
      if (target.id === 'SlideAlfa') bench.inputs.push(performance.now());
    },
    {capture: true},
  );
}

// In the page, once the player plays: resolves when it has shown `frames` frames or `limit` ms have
// passed, with its counts and the times of the pictures put since Play, `from` of them before it.
function played(frames, limit, from) {
  return new Promise((done) => {
    const begun = performance.now();
    const {player} = window.ormelinPage;
    const timer = setInterval(() => {
      if (player.shownPlaying < frames && player.playing && performance.now() - begun < limit) return;
      clearInterval(timer);
      done({
        late: player.late,
        shown: player.shownPlaying,
        playing: player.playing,
        puts: window.ormelinBench.puts.slice(from),
      });
    }, 100);
  });
}

// The frames' times as the eye sees them: the rate kept from the first frame put to the last, in
// frames a second; the frames put less than half a period after the one before, which a player
// catching up on a stalled page rushes out; the longest wait between two frames, in ms.
function timing(puts, fps) {
  const waits = puts.slice(1).map((time, i) => time - puts[i]);
  return {
    rate: waits.length ? (1000 * waits.length) / (puts.at(-1) - puts[0]) : NaN,
    rushed: waits.filter((wait) => wait < 500 / fps).length,
    longest: Math.max(...waits),
  };
}

// A fresh load at the benchmark's size, ready for Start, the Explore section open.
async function openPage(browser, address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(probe);
  await page.goto(address);
  await page.waitForFunction(() => document.documentElement.dataset.engine === 'ready', {timeout: 60000, polling: 50});
  if (!(await page.$eval('#Explore', (explore) => explore.open))) await page.click('#ExploreCaption');
  return {page, close: () => context.close()};
}

// Where the hand is on the slider's track `ms` after it pressed: to and fro at an even speed, on the
// track's right part, the angles 36 to 360 or so. The angle 0 is a division by zero, whose error box
// would end the drag if its drawing were the newest when it ended.
function hand({x, width}, ms) {
  const phase = (ms / sweepMs) % 1;
  return x + 0.55 * width + (0.45 * width - 1) * (phase < 0.5 ? 2 * phase : 2 - 2 * phase);
}

// In the page, once the mouse is up: the newest value waits for the drawing before it, so the slider
// has settled once neither is left.
function settled() {
  return new Promise((done) => {
    const timer = setInterval(() => {
      if (window.ormelinPage.sliders.drawing) return;
      clearInterval(timer);
      const {inputs, puts} = window.ormelinBench;
      done({
        inputs,
        puts,
        last: window.ormelinPage.shown?.horizontal,
        value: document.getElementById('SlideAlfa').value,
        error: document.getElementById('ErrorBox').open && document.getElementById('ErrorBoxMessage').textContent,
      });
    }, 20);
  });
}

// A drag's figures, counted from the slider's first value to its last; no latency when the picture
// shown last is not the last value's.
function dragFigures(moves, sent, {inputs, puts, last, value, error}) {
  if (error) throw new Error(`a slider drawing failed at ${value}: ${error}`);
  const [first, end] = [inputs[0], inputs.at(-1)];
  const span = (end - first) / 1000;
  return {
    moves,
    every: sent / moves,
    changes: (inputs.length - 1) / span,
    pictures: puts.filter((time) => time >= first && time <= end).length / span,
    latency: last === value ? puts.at(-1) - end : NaN,
  };
}

// The slider dragged with puppeteer's mouse. Each move is sent on the clock, without waiting for the
// browser to take the one before, as a hand does not wait (Chromium answers a move only once a frame
// has handled it, every 16 ms); the hand's place follows the clock too.
async function drag(browser, address) {
  const {page, close} = await openPage(browser, address);
  try {
    const box = await (await page.$('#SlideAlfa')).boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(hand(box, 0), y);
    await page.mouse.down();
    const begun = performance.now();
    const moves = [];
    for (let now = 0; now < dragMs; now = performance.now() - begun) {
      const due = (moves.length + 1) * moveMs;
      if (now < due) await sleep(due - now);
      moves.push(page.mouse.move(hand(box, performance.now() - begun), y));
    }
    const sent = performance.now() - begun;
    await Promise.all(moves);
    await page.mouse.up();
    return dragFigures(moves.length, sent, await page.evaluate(settled));
  } finally {
    await close();
  }
}

async function play(browser, address, {value, fps, frames}) {
  const {page, close} = await openPage(browser, address);
  try {
    await page.select('#Preset', value);
    if (!(await page.$eval('#Loop', (loop) => loop.checked))) await page.click('#Loop');
    const from = await page.evaluate(() => window.ormelinBench.puts.length);
    await page.click('#PlayPause');
    const result = await page.evaluate(played, frames, (1000 * frames) / fps + 10000, from);
    if (await page.$eval('#ErrorBox', (box) => box.open)) throw new Error(`${value}: an error box opened`);
    return result;
  } finally {
    await close();
  }
}

// A fresh load in WebKit, as openPage's; WebDriver's clicks.
async function webKitOpen(webkit, address, scriptMs) {
  await webkit.session('POST', '/url', {url: 'about:blank'});
  await webkit.session('POST', '/timeouts', {script: Math.ceil(scriptMs)});
  await webkit.session('POST', '/url', {url: address});
  await webkit.waitFor(`const done = arguments[0];
    const timer = setInterval(() => document.documentElement.dataset.engine === 'ready' && (clearInterval(timer), done()), 50);`);
  await webkit.script(`(${probe})()`);
  const click = async (selector) => {
    const found = await webkit.session('POST', '/element', {using: 'css selector', value: selector});
    await webkit.session('POST', `/element/${Object.values(found)[0]}/click`, {});
  };
  // The section is kept open from the load before: the same profile.
  if (!(await webkit.script("return document.getElementById('Explore').open"))) await click('#ExploreCaption');
  return click;
}

// The drag as WebDriver's actions: press, a move of moveMs to each place, release, in one chain.
async function webKitDrag(webkit, address) {
  await webKitOpen(webkit, address, 60000);
  const box =
    await webkit.script(`const {x, y, width, height} = document.getElementById('SlideAlfa').getBoundingClientRect();
    return {x, y, width, height};`);
  const y = Math.round(box.y + box.height / 2);
  const actions = [
    {type: 'pointerMove', x: Math.round(hand(box, 0)), y, duration: 0},
    {type: 'pointerDown', button: 0},
  ];
  for (let ms = moveMs; ms <= dragMs; ms += moveMs)
    actions.push({type: 'pointerMove', x: Math.round(hand(box, ms)), y, duration: moveMs});
  actions.push({type: 'pointerUp', button: 0});
  const begun = performance.now();
  await webkit.session('POST', '/actions', {
    actions: [{type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'}, actions}],
  });
  const sent = performance.now() - begun;
  return dragFigures(
    actions.length - 3,
    sent,
    await webkit.waitFor(`(${settled})().then(arguments[arguments.length - 1]);`),
  );
}

async function webKitPlay(webkit, address, {value, fps, frames}) {
  const limit = (1000 * frames) / fps + 10000;
  const click = await webKitOpen(webkit, address, limit + 60000);
  await click(`#Preset option[value=${value}]`);
  if ((await webkit.script("return document.getElementById('Preset').value")) !== value)
    throw new Error(`${value}: the preset was not chosen`);
  if (!(await webkit.script("return document.getElementById('Loop').checked"))) await click('#Loop');
  const from = await webkit.script('return window.ormelinBench.puts.length');
  await click('#PlayPause');
  const result = await webkit.waitFor(
    `const done = arguments[arguments.length - 1];
    (${played})(arguments[0], arguments[1], arguments[2]).then(done);`,
    frames,
    limit,
    from,
  );
  if (await webkit.script("return document.getElementById('ErrorBox').open"))
    throw new Error(`${value}: an error box opened`);
  return result;
}

const installed = kinds.filter((kind) => (kind === 'webkit' ? webKitInstalled() : browserPath(kind)));
const browsers = [];
for (const kind of installed) {
  const browser = kind === 'webkit' ? await launchWebKit() : await launch(kind);
  if (kind === 'webkit') await browser.session('POST', '/window/rect', viewport);
  browsers.push({
    kind,
    browser,
    version: typeof browser.version === 'function' ? await browser.version() : browser.version,
  });
}
const {server, address} = await serve(site);
try {
  console.log(
    `The Explore section at ${viewport.width} by ${viewport.height}, open; ${cpus().length} processors (${cpus()[0]?.model})`,
  );
  for (const kind of kinds.filter((name) => !installed.includes(name))) console.log(`  ${kind}: not installed`);
  for (const {kind, version} of browsers) console.log(`  ${kind}: ${version}`);

  if (parts.includes('drag')) {
    console.log(
      `\nThe horizontal angle's slider dragged by the mouse to and fro, ${dragMs / 1000} s, a move every` +
        ` ${moveMs} ms,\n  across the right part of its track; the median of ${drags} drags`,
    );
    console.log('  moves: those made, every: their mean interval (ms); changes: the values it took a second;');
    console.log('  pictures: whole pictures put on the canvas a second; last: its last value to its picture (ms)');
    console.log(
      `  ${'browser'.padEnd(10)}${'moves'.padStart(8)}${'every'.padStart(8)}${'changes'.padStart(10)}` +
        `${'pictures'.padStart(10)}${'last'.padStart(8)}`,
    );
    console.log(`  ${'target'.padEnd(10)}${''.padStart(26)}${'>= 30'.padStart(10)}`);
    for (const {kind, browser} of browsers) {
      const runs = [];
      for (let run = 0; run < drags; ++run) runs.push(await (kind === 'webkit' ? webKitDrag : drag)(browser, address));
      const [moves, every, changes, pictures, latency] = ['moves', 'every', 'changes', 'pictures', 'latency'].map(
        (key) => median(runs.map((figures) => figures[key])),
      );
      console.log(
        `  ${kind.padEnd(10)}${String(moves).padStart(8)}${fixed(every).padStart(8)}` +
          `${fixed(changes).padStart(10)}${fixed(pictures).padStart(10)}${fixed(latency).padStart(8)}`,
      );
    }
  }

  if (parts.includes('play')) {
    console.log('\nEach preset played with Loop on, from Play to the frames below or 40 s');
    console.log('  shown: frames shown while playing; late: of them, shown late because not drawn in time, and');
    console.log('  per thousand shown; rushed: put less than half a period after the one before; longest: the');
    console.log('  longest wait between two (ms); rate: frames a second, the first put to the last; off: against');
    console.log("  the asked. A frame waits for the display's next frame, up to 17 ms at 60 Hz.");
    console.log(
      `  ${'browser'.padEnd(10)}${'preset'.padEnd(8)}${'shown'.padStart(7)}${'late'.padStart(6)}` +
        `${'/1000'.padStart(7)}${'rushed'.padStart(8)}${'longest'.padStart(9)}${'rate'.padStart(9)}` +
        `${'asked'.padStart(7)}${'off'.padStart(9)}`,
    );
    console.log(
      `  ${'target'.padEnd(10)}${''.padEnd(8)}${''.padStart(13)}${'0'.padStart(7)}${'0'.padStart(8)}` +
        `${''.padStart(25)}${'<= 1%'.padStart(9)}`,
    );
    for (const {kind, browser} of browsers) {
      for (const preset of presets) {
        const asked = {...preset, frames: Math.min(preset.frames, mostFrames)};
        const {late, shown, puts} = await (kind === 'webkit' ? webKitPlay : play)(browser, address, asked);
        const {rate, rushed, longest} = timing(puts, preset.fps);
        const off = 100 * (rate / preset.fps - 1);
        console.log(
          `  ${kind.padEnd(10)}${preset.value.padEnd(8)}${String(shown).padStart(7)}${String(late).padStart(6)}` +
            `${fixed((1000 * late) / shown).padStart(7)}${String(rushed).padStart(8)}${fixed(longest).padStart(9)}` +
            `${fixed(rate, 3).padStart(9)}${String(preset.fps).padStart(7)}` +
            `${`${off >= 0 ? '+' : ''}${fixed(off, 2)}%`.padStart(9)}`,
        );
      }
    }
  }
} finally {
  server.close();
  for (const {browser} of browsers) await browser.close();
}
