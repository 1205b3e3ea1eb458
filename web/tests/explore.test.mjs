// The Explore section in a real browser: its sliders moved by keys and by the mouse, its player held
// frame for frame to ormelin-render's sweeps, and the slow Start.
//   ORMELIN_BROWSER=chromium|firefox ORMELIN_SITE=build-web/site ORMELIN_RENDER=build/ormelin-render
//   node explore.test.mjs
// Exit status 77 (skipped) when puppeteer-core and axe-core are not installed here (npm ci).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {driversOrSkip} from './drivers.mjs';
import {axeViolations} from './axe.mjs';
import {canvasPixels, differences} from './canvas.mjs';
import {rendered} from './rendered.mjs';
import {typeInto} from './typing.mjs';
import {serve} from './serve.mjs';

const {launch} = await driversOrSkip();
const kind = process.env.ORMELIN_BROWSER || 'chromium';
const site = process.env.ORMELIN_SITE;
const scratch = mkdtempSync(join(tmpdir(), 'ormelin-explore-'));

let browser, server, address;
before(async () => {
  ({server, address} = await serve(site));
  browser = await launch(kind);
});
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, {recursive: true, force: true});
});

// FNV-1a over RGB rows, in the page and here alike: a picture put on the canvas is told by it.
function fnv(rgb) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < rgb.length; ++i) hash = Math.imul(hash ^ rgb[i], 0x01000193) >>> 0;
  return hash;
}

// Records every picture put on the canvas, from the page's first script on: where it went, how large
// it was, when, and the FNV-1a of its RGB bytes.
function recordPuts() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.puts = [];
  window.hashing = false;
  CanvasRenderingContext2D.prototype.putImageData = function (image, left, top, ...rest) {
    let hash = null;
    if (window.hashing) {
      hash = 0x811c9dc5;
      const data = image.data;
      for (let i = 0; i < data.length; ++i) if (i % 4 !== 3) hash = Math.imul(hash ^ data[i], 0x01000193) >>> 0;
    }
    window.puts.push({left, top, width: image.width, height: image.height, at: performance.now(), hash});
    return put.call(this, image, left, top, ...rest);
  };
}

const laptop = {width: 1366, height: 768};
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: kind !== 'firefox'};
async function openExplore({viewport = laptop} = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(recordPuts);
  await page.goto(address);
  await page.waitForSelector('html[data-engine=ready]');
  // The section opens as it was left, in this browser's one profile.
  if (!(await page.$eval('#Explore', (panel) => panel.open))) await page.click('#ExploreCaption');
  await page.waitForSelector('#Explore[open] #SlideAlfa');
  return page;
}

const texts = (page) =>
  page.evaluate(() => ({
    horizontal: document.getElementById('EditAlfa').value,
    vertical: document.getElementById('EditBeta').value,
    coordinate: document.getElementById('EditCoor').value,
    axis: ['red', 'green', 'blue'].find(
      (axis) => document.getElementById(`${axis[0].toUpperCase()}${axis.slice(1)}Button`).checked,
    ),
  }));

// Until no slider's drawing is asked for or waiting, and the worker has answered every frame asked.
const settled = (page) =>
  page.waitForFunction(() => !window.ormelinPage.sliders.drawing && window.ormelinPage.player.asked.size === 0);

async function holdsToRenderer(page, what) {
  const wanted = await rendered(await texts(page));
  const shown = await canvasPixels(page);
  assert.ok(
    shown.equals(wanted.pixels),
    `${what}: the canvas differs from the renderer's picture in ${differences(shown, wanted.pixels)}`,
  );
  return wanted;
}

// Where on a slider's track its value lies, for the mouse.
const trackPoint = (page, id, value) =>
  page.$eval(
    `#${id}`,
    (slider, at) => {
      const r = slider.getBoundingClientRect();
      const thumb = 16; // both browsers' thumbs are about this wide: the value's place lies within the rest
      const fraction = (at - slider.min) / (slider.max - slider.min);
      return {x: r.left + thumb / 2 + fraction * (r.width - thumb), y: r.top + r.height / 2};
    },
    value,
  );

test('a slider moved by keys or by the mouse writes its text and draws what Start draws for the texts', async (t) => {
  const page = await openExplore();
  await t.test('keys: the arrows step by one, Page Up and Page Down by ten, Home and End to the ends', async () => {
    await page.focus('#SlideAlfa');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp', 'PageUp', 'PageUp', 'ArrowLeft'])
      await page.keyboard.press(key);
    await settled(page);
    assert.equal((await texts(page)).horizontal, '52');
    assert.equal(await page.$eval('#SlideAlfaValue', (output) => output.value), '52');
    await holdsToRenderer(page, 'horizontal 52');
    await page.focus('#SlideCoor');
    await page.keyboard.press('End');
    await page.focus('#SlideBeta');
    await page.keyboard.press('PageDown');
    await settled(page);
    assert.deepEqual(await texts(page), {horizontal: '52', vertical: '10', coordinate: '255', axis: 'red'});
    await holdsToRenderer(page, 'coordinate 255, vertical 10');
  });
  await t.test('the mouse: a click on the track and a drag', async () => {
    const at = await trackPoint(page, 'SlideBeta', -15);
    await page.mouse.click(at.x, at.y);
    const to = await trackPoint(page, 'SlideCoor', 60),
      from = await trackPoint(page, 'SlideCoor', 255);
    await page.mouse.move(from.x - 2, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, {steps: 12});
    await page.mouse.up();
    await settled(page);
    const now = await texts(page);
    assert.ok(Math.abs(Number(now.vertical) + 15) <= 6 && /^-?\d+$/.test(now.vertical), `vertical ${now.vertical}`);
    assert.ok(
      Math.abs(Number(now.coordinate) - 60) <= 6 && /^\d+$/.test(now.coordinate),
      `coordinate ${now.coordinate}`,
    );
    await holdsToRenderer(page, `vertical ${now.vertical}, coordinate ${now.coordinate}`);
  });
  await t.test('a drag goes on across values that fail; the box opens where the slider is let go on one', async () => {
    await typeInto(page, 'EditBeta', '20');
    const from = await trackPoint(page, 'SlideAlfa', 20),
      to = await trackPoint(page, 'SlideAlfa', -20);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let i = 1; i <= 8; ++i) {
      await page.mouse.move(from.x + ((to.x - from.x) * i) / 8, from.y);
      await settled(page); // each value drawn, 0 among them on the way
    }
    assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false, 'an error box opened under the pointer');
    await page.mouse.up();
    await settled(page);
    assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false);
    await holdsToRenderer(page, `horizontal ${(await texts(page)).horizontal}`);
    // Up to the end of the vertical angle's track, where points fall outside the picture.
    const top = await trackPoint(page, 'SlideBeta', 90),
      now = await trackPoint(page, 'SlideBeta', Number((await texts(page)).vertical));
    await page.mouse.move(now.x, now.y);
    await page.mouse.down();
    await page.mouse.move(top.x + 30, top.y, {steps: 6});
    await settled(page);
    assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false, 'an error box opened under the pointer');
    await page.mouse.up();
    await page.waitForSelector('#ErrorBox[open]');
    assert.equal((await texts(page)).vertical, '90');
    const wanted = await holdsToRenderer(page, 'vertical 90');
    assert.equal(await page.$eval('#ErrorBoxMessage', (p) => p.textContent), wanted.message);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ErrorBox:not([open])');
  });
  await t.test('a value that fails shows its picture as far as drawn and the error box, as Start does', async () => {
    await typeInto(page, 'EditBeta', '20'); // where the drag before left it, 90, every angle fails
    await typeInto(page, 'EditAlfa', '2');
    await page.focus('#SlideAlfa');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.waitForSelector('#ErrorBox[open]');
    assert.equal((await texts(page)).horizontal, '0');
    const wanted = await holdsToRenderer(page, 'horizontal 0');
    assert.equal(await page.$eval('#ErrorBoxMessage', (p) => p.textContent), wanted.message);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ErrorBox:not([open])');
  });
  await page.close();
});

test('a fast drag ends on its last value, and every picture shown on the way is one whole drawing of a value passed', async () => {
  const page = await openExplore();
  await page.evaluate(() => {
    window.hashing = true;
    window.puts = [];
    window.passed = [];
    const slider = document.getElementById('SlideAlfa');
    slider.addEventListener('input', () => window.passed.push(slider.value));
  });
  // Fifty moves in a second along the track, from 30 to 330, where no value fails: ten bursts of five,
  // as a driver that sends each move on its own cannot keep up (Firefox's), and the browser may fold
  // the moves of one screen frame into one value.
  const from = await trackPoint(page, 'SlideAlfa', 30),
    to = await trackPoint(page, 'SlideAlfa', 330);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  const begun = Date.now();
  for (let burst = 1; burst <= 10; ++burst) {
    await page.mouse.move(from.x + ((to.x - from.x) * burst) / 10, from.y, {steps: 5});
    const wait = begun + 100 * burst - Date.now();
    if (wait > 0) await new Promise((done) => setTimeout(done, wait));
  }
  await page.mouse.up();
  await settled(page);
  const {puts, passed} = await page.evaluate(() => ({puts: window.puts, passed: window.passed}));
  assert.ok(passed.length >= 30, `only ${passed.length} values changed`);
  assert.ok(puts.length >= 2 && puts.length <= passed.length, `${puts.length} pictures for ${passed.length} values`);
  for (const put of puts)
    assert.deepEqual([put.left, put.top, put.width, put.height], [0, 0, 500, 500], 'a part of a picture was put');

  // The renderer's pictures of every value passed, in one batch.
  const values = [...new Set(passed)];
  const lines = values.map((value) => `${value}\t20\t128\tred\t${join(scratch, `drag-${value}.ppm`)}\n`).join('');
  await new Promise((done, fail) => {
    const child = execFile(process.env.ORMELIN_RENDER, ['--batch', '-'], (error) => (error ? fail(error) : done()));
    child.stdin.end(lines);
  });
  const header = 'P6\n500 500\n255\n'.length;
  const hashes = new Map(
    values.map((value) => [fnv(readFileSync(join(scratch, `drag-${value}.ppm`)).subarray(header)), value]),
  );
  const shownValues = puts.map((put) => hashes.get(put.hash));
  assert.ok(
    shownValues.every((value) => value !== undefined),
    "a picture shown is no value's drawing",
  );
  const last = passed.at(-1);
  assert.equal(shownValues.at(-1), last, "the last picture is not the last value's");
  assert.equal((await texts(page)).horizontal, last);
  await holdsToRenderer(page, `horizontal ${last}`);
  await page.close();
});

// The renderer's frames of a sweep, and its messages by frame number.
async function sweepFrames(name, options, sweep) {
  const folder = mkdtempSync(join(scratch, `${name}-`));
  const stderr = await new Promise((done, fail) => {
    execFile(
      process.env.ORMELIN_RENDER,
      [...options, '--sweep', ...sweep, '-o', join(folder, 'f-%03d.ppm')],
      (error, stdout, output) => (error && error.code !== 1 ? fail(error) : done(output)),
    );
  });
  const messages = new Map();
  for (const line of stderr.split('\n')) {
    const failed = /^frame (\d+): (.*)$/.exec(line);
    if (failed && !/^horizontal /.test(failed[2])) messages.set(Number(failed[1]), failed[2]);
  }
  const frame = (k) =>
    readFileSync(join(folder, `f-${String(k).padStart(3, '0')}.ppm`)).subarray('P6\n500 500\n255\n'.length);
  return {frame, messages};
}

async function frameShown(page) {
  await settled(page);
  const line = await page.$eval('#PlayerFrame', (p) => p.textContent);
  const k = Number(/^Frame (\d+) of/.exec(line)?.[1]);
  assert.ok(Number.isInteger(k), `the player says "${line}"`);
  return k;
}

async function holdsToFrame(page, frames, k, what) {
  const shown = await canvasPixels(page);
  assert.ok(
    shown.equals(frames.frame(k)),
    `${what}, frame ${k}: the canvas differs from the renderer's in ${differences(shown, frames.frame(k))}`,
  );
}

const presets = [
  {
    preset: 'turn',
    name: 'the turning cube',
    options: [],
    sweep: ['horizontal', '1', '360', '1'],
    last: 359,
    box: 'horizontal',
    value: (k) => String(1 + k),
  },
  {
    preset: 'cut',
    name: 'the moving cut',
    options: ['--axis', 'blue'],
    sweep: ['coordinate', '0', '255', '1'],
    last: 255,
    box: 'coordinate',
    value: String,
  },
];

for (const preset of presets) {
  test(`${preset.name}: its first frame, one in the middle and its last are the renderer's --sweep frames`, async () => {
    const frames = await sweepFrames(preset.preset, preset.options, preset.sweep);
    const page = await openExplore();
    await page.select('#Preset', preset.preset);
    await page.click('#StepForward');
    assert.equal(await frameShown(page), 0);
    await holdsToFrame(page, frames, 0, preset.name);
    assert.equal((await texts(page))[preset.box], preset.value(0));
    // Played for a while, then paused where it stands.
    await page.click('#PlayPause');
    await page.waitForFunction(() => window.ormelinPage.player.frame >= 8);
    await page.click('#PlayPause');
    const middle = await frameShown(page);
    assert.ok(middle > 0 && middle < preset.last, `paused at frame ${middle}`);
    await holdsToFrame(page, frames, middle, preset.name);
    assert.equal((await texts(page))[preset.box], preset.value(middle));
    // A Start pauses the player where it stood; three quick steps, each before the last is drawn, go
    // three frames on.
    await page.click('#Button1');
    await page.waitForSelector('#Image[aria-busy="false"]');
    await Promise.all([0, 1, 2].map(() => page.click('#StepForward')));
    assert.equal(await frameShown(page), middle + 3);
    await holdsToFrame(page, frames, middle + 3, preset.name);
    // From the first frame, one back goes round to the last.
    await page.select('#Preset', 'own');
    await page.select('#Preset', preset.preset);
    await page.click('#StepBack');
    assert.equal(await frameShown(page), preset.last);
    await holdsToFrame(page, frames, preset.last, preset.name);
    assert.equal(await page.$eval('#PlayerMessage', (p) => p.textContent), '');
    await page.close();
  });
}

test('a page kept busy shows the frames due meanwhile late, counts them, and then keeps the rate', async () => {
  const page = await openExplore();
  await page.select('#Preset', 'cut');
  await page.click('#PlayPause');
  await page.waitForFunction(() => window.ormelinPage.player.shownPlaying >= 10);
  await page.evaluate(() => {
    window.puts = [];
    const until = performance.now() + 600;
    while (performance.now() < until) {
      // the page's thread busy, as a heavy script elsewhere in it would keep it
    }
  });
  await page.waitForFunction(() => window.puts.length >= 26);
  await page.click('#PlayPause');
  const {late, times} = await page.evaluate(() => ({
    late: window.ormelinPage.player.late,
    times: window.puts.map((put) => put.at),
  }));
  assert.ok(late >= 1, 'the frame shown after the busy time is not counted late');
  // 25 a second: from the first frame after it on, 25 frames take at least 24 periods (a screen
  // frame's grain aside), however far behind the page had fallen.
  assert.ok(times[25] - times[0] >= 24 * 40 - 20, `25 frames in ${times[25] - times[0]} ms`);
  await page.close();
});

test('failing frames show as the renderer writes them, with their message beside the player', async (t) => {
  const sweeps = [
    {name: 'a frame that divides by zero', sweep: ['horizontal', '-2', '2', '1'], fails: 2, texts: {}, next: true},
    // A text that overflows stops every frame before the clear: the renderer's frames stay white.
    {
      name: 'a vertical angle that overflows',
      sweep: ['horizontal', '10', '12', '1'],
      fails: 1,
      texts: {EditBeta: '1e999'},
    },
  ];
  const page = await openExplore();
  for (const {name, sweep, fails, texts: typed, next} of sweeps) {
    await t.test(name, async () => {
      const options = Object.entries(typed).flatMap(([id, text]) => [{EditBeta: '--vertical'}[id], text]);
      const frames = await sweepFrames('failing', options, sweep);
      for (const [id, text] of Object.entries(typed)) await typeInto(page, id, text);
      await page.select('#SweepName', sweep[0]);
      for (const [id, text] of [
        ['SweepFrom', sweep[1]],
        ['SweepTo', sweep[2]],
        ['SweepStep', sweep[3]],
      ])
        await typeInto(page, id, text);
      for (let k = 0; k <= fails; ++k) await page.click('#StepForward');
      assert.equal(await frameShown(page), fails);
      await holdsToFrame(page, frames, fails, name);
      const message = await page.$eval('#PlayerMessage', (p) => p.textContent);
      assert.ok(frames.messages.has(fails), `the renderer's frame ${fails} did not fail`);
      assert.ok(
        message.startsWith(`Frame ${fails} `) && message.endsWith(`: ${frames.messages.get(fails)}`),
        `the player says "${message}"`,
      );
      assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false, 'an error box stopped the play');
      if (next) {
        // The frame after it draws: the message goes with the frame it was of.
        await page.click('#StepForward');
        assert.equal(await frameShown(page), fails + 1);
        assert.equal(
          await page.$eval('#PlayerMessage', (p) => p.textContent),
          '',
          "a good frame shows a failed one's message",
        );
        await page.click('#StepBack');
        assert.equal(await frameShown(page), fails);
        assert.notEqual(await page.$eval('#PlayerMessage', (p) => p.textContent), '');
        // A slider's picture takes the frame's place, and its message goes too: from the frame's 0 to 1.
        await page.focus('#SlideAlfa');
        await page.keyboard.press('ArrowRight');
        await settled(page);
        assert.equal((await texts(page)).horizontal, '1');
        assert.equal(await page.$eval('#PlayerMessage', (p) => p.textContent), '', 'the message outlived its frame');
        assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false);
      }
    });
  }
  await t.test('a sweep that is no sweep says why and plays nothing', async () => {
    await typeInto(page, 'SweepStep', '0');
    await page.click('#PlayPause');
    assert.equal(await page.$eval('#PlayerMessage', (p) => p.textContent), 'The step is 0.');
    assert.equal(await page.$eval('#PlayPause', (b) => b.textContent), 'Play');
  });
  await page.close();
});

test("a slow Start shows its 106 repaints about 40 ms apart and ends on Start's picture; Exit ends it at once", async (t) => {
  const page = await openExplore();
  await page.click('#Slow');
  await t.test('the repaints are spaced, and a key typed meanwhile waits for the end', async () => {
    await page.evaluate(() => {
      window.puts = [];
    });
    await page.click('#Button1');
    await page.waitForFunction(() => window.puts.length >= 10);
    await page.focus('#EditCoor');
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    assert.equal(await page.$eval('#EditCoor', (edit) => edit.value), '128', 'the key took effect during the drawing');
    await page.waitForSelector('#Image[aria-busy="false"]', {timeout: 20000});
    const puts = await page.evaluate(() => window.puts);
    assert.equal(puts.length, 106);
    const spread = puts.at(-1).at - puts[0].at;
    assert.ok(spread >= 105 * 38, `the repaints took ${spread} ms`);
    assert.equal(await page.$eval('#EditCoor', (edit) => edit.value), '12', 'the key was lost');
    await typeInto(page, 'EditCoor', '128');
    await holdsToRenderer(page, 'a slow Start');
  });
  await t.test(
    'a tap waits for the end, and a finger on a slider moves nothing',
    {skip: kind === 'firefox' && 'touch cannot be emulated in Firefox'},
    async () => {
      const touched = await openExplore({viewport: phone});
      if (!(await touched.$eval('#Slow', (box) => box.checked))) await touched.tap('#Slow');
      await touched.tap('#Button1');
      await touched.waitForFunction(() => window.puts.length >= 10);
      await touched.tap('#StepForward');
      const slider = await touched.$eval('#SlideCoor', (s) => {
        s.scrollIntoView({block: 'center'});
        const r = s.getBoundingClientRect();
        return {x: r.left + 20, y: r.top + r.height / 2};
      });
      await touched.touchscreen.touchStart(slider.x, slider.y);
      await touched.touchscreen.touchMove(slider.x + 40, slider.y);
      await touched.touchscreen.touchEnd();
      assert.equal(
        await touched.$eval('#PlayerFrame', (p) => p.textContent),
        '',
        'the tap took effect during the drawing',
      );
      await touched.waitForSelector('#Image[aria-busy="false"]', {timeout: 20000});
      await touched.waitForFunction(() => window.ormelinPage.player.frame === 0);
      assert.equal(
        await touched.$eval('#EditCoor', (edit) => edit.value),
        '128',
        'the slider followed the finger during the drawing',
      );
      await touched.close();
    },
  );
  await t.test('Exit during the slow showing ends the program at once', async () => {
    await page.click('#Button1');
    await page.waitForFunction(() => window.puts.length >= 5 + 106);
    const begun = Date.now();
    await page.click('#Button2');
    await page.waitForSelector('#Ended:not([hidden])', {timeout: 1000});
    assert.ok(Date.now() - begun < 1000);
    assert.equal(await page.$eval('#Draw3D', (view) => view.hidden), true);
    // Nothing stays held: Reload is pressed and the page starts again.
    await Promise.all([page.waitForNavigation(), page.click('#Reload')]);
    await page.waitForSelector('html[data-engine=ready]');
  });
  await page.close();
});

test('axe finds no accessibility violations with the Explore panel open, on a laptop and on a phone', async (t) => {
  const screens = [
    ['a laptop', laptop],
    ['a phone', phone],
  ];
  for (const [name, viewport] of screens) {
    await t.test(name, async () => {
      const page = await openExplore({viewport});
      await page.select('#Preset', 'cut');
      await page.click('#StepForward');
      await frameShown(page);
      assert.deepEqual(await axeViolations(page), []);
      assert.equal(
        await page.evaluate(() => document.documentElement.scrollWidth > document.documentElement.clientWidth),
        false,
        'the page scrolls sideways',
      );
      if (kind === 'chromium') {
        // Full screen, for a projector or a phone held up: the section open beside or below a picture
        // still as large as the screen allows, nothing sideways.
        await page.click('#FullScreen');
        await page.waitForFunction(
          () => document.fullscreenElement && getComputedStyle(document.documentElement).getPropertyValue('--picture'),
        );
        const shown = await page.evaluate(() => ({
          picture: document.getElementById('Image').getBoundingClientRect().width,
          sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
        }));
        assert.ok(shown.picture >= 250, `the picture is ${shown.picture} px across in full screen`);
        assert.equal(shown.sideways, false, 'the page scrolls sideways in full screen');
      }
      await page.close();
    });
  }
});
