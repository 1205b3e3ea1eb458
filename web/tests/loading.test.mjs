// While the engine loads, nothing asked of it is lost: the page says so where the picture will be,
// and a Start, the Explore section's drawings and a link's drawing asked meanwhile are drawn once it
// is ready. The server holds back the engine's WebAssembly until the test lets it go, as a slow
// network or phone would.
//   ORMELIN_BROWSER=chromium|firefox ORMELIN_SITE=build-web/site ORMELIN_RENDER=build/ormelin-render
//   node loading.test.mjs
// Exit status 77 (skipped) when puppeteer-core is not installed here (npm ci).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {driversOrSkip} from './drivers.mjs';
import {canvasPixels, differences} from './canvas.mjs';
import {rendered} from './rendered.mjs';
import {serve} from './serve.mjs';

const {launch} = await driversOrSkip();
const kind = process.env.ORMELIN_BROWSER || 'chromium';
const site = process.env.ORMELIN_SITE;

let browser;
before(async () => {
  browser = await launch(kind);
});
after(async () => {
  await browser?.close();
});

// A phone, touched where the browser can emulate touch (Firefox cannot).
const touch = kind !== 'firefox';
const phone = {width: 360, height: 640, deviceScaleFactor: 3, isMobile: touch, hasTouch: touch};
const press = (page, selector) => (touch ? page.tap(selector) : page.click(selector));

// The page from a server of its own, so that no service worker of an earlier page answers for the
// engine, with the engine held back until release().
async function slowEngine(query = '') {
  let release;
  const released = new Promise((done) => {
    release = done;
  });
  let asked;
  const engineAsked = new Promise((done) => {
    asked = done;
  });
  const {server, address} = await serve(site, 0, {
    hold: (path) => {
      if (!path.endsWith('.wasm')) return null;
      asked();
      return released;
    },
  });
  const page = await browser.newPage();
  await page.setViewport(phone);
  await page.goto(address + query);
  await engineAsked;
  await page.waitForSelector('html[data-engine=loading]');
  return {
    page,
    release,
    close: async () => {
      release();
      await page.close();
      server.close();
    },
  };
}

// The notice as it stands: its text, and whether it lies over the picture.
const notice = (page) =>
  page.evaluate(() => {
    const shown = document.getElementById('Loading');
    if (!shown) return null;
    const r = shown.getBoundingClientRect(),
      picture = document.getElementById('Image').getBoundingClientRect();
    return {
      text: shown.textContent,
      overPicture:
        r.left >= picture.left - 1 &&
        r.right <= picture.right + 1 &&
        r.top >= picture.top - 1 &&
        r.bottom <= picture.bottom + 1 &&
        r.width > 100 &&
        getComputedStyle(shown).visibility === 'visible',
    };
  });

const state = (page) =>
  page.evaluate(() => ({
    busy: document.getElementById('Image').getAttribute('aria-busy'),
    start: !document.getElementById('Button1').disabled,
    save: !document.getElementById('SavePicture').disabled,
  }));

async function holdsToRenderer(page, texts, what) {
  const wanted = await rendered(texts);
  const shown = await canvasPixels(page);
  assert.ok(shown.equals(wanted.pixels), `${what}: the canvas differs in ${differences(shown, wanted.pixels)}`);
}

test('a tap on Start before the engine is ready is held, said, and drawn once it is', async () => {
  const {page, release, close} = await slowEngine();
  try {
    const loading = await notice(page);
    assert.ok(loading, 'nothing says that the engine loads');
    assert.match(loading.text, /^Loading the drawing engine/);
    assert.ok(loading.overPicture, 'the notice is not where the picture will be');
    assert.deepEqual(await state(page), {busy: 'false', start: true, save: false}, 'before the tap');
    await press(page, '#Button1');
    assert.match((await notice(page)).text, /drawn as soon as it has loaded/, 'the tap is not acknowledged');
    assert.equal((await state(page)).busy, 'true');
    assert.ok(
      (await canvasPixels(page)).every((byte) => byte === 255),
      'something was drawn without the engine',
    );
    release();
    await page.waitForSelector('html[data-engine=ready] #Image[aria-busy="false"]');
    assert.equal(await notice(page), null, 'the notice stays once the engine is ready');
    await holdsToRenderer(page, {}, 'the Start tapped while loading');
    assert.equal((await state(page)).save, true, 'Save is not offered after the drawing');
  } finally {
    await close();
  }
});

test("the Explore section's slider and player, used before the engine is ready, draw once it is", async () => {
  const {page, release, close} = await slowEngine();
  try {
    await press(page, '#ExploreCaption');
    await page.waitForSelector('#Explore[open] #SlideAlfa');
    await page.focus('#SlideAlfa');
    for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowRight');
    await page.select('#Preset', 'cut');
    await press(page, '#StepForward');
    assert.equal(await page.$eval('#EditAlfa', (edit) => edit.value), '33', 'the slider did not move');
    assert.match((await notice(page)).text, /drawn as soon as it has loaded/);
    release();
    await page.waitForFunction(
      () =>
        document.getElementById('PlayerFrame').textContent.startsWith('Frame 0 of') &&
        !window.ormelinPage.sliders.drawing &&
        window.ormelinPage.player.asked.size === 0,
    );
    await holdsToRenderer(page, {horizontal: '33', axis: 'blue', coordinate: '0'}, "the cut's first frame");
    assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false);
  } finally {
    await close();
  }
});

test("a link's drawing waits for the engine, and Exit does not", async (t) => {
  await t.test("a link's view is drawn once the engine is ready", async () => {
    const {page, release, close} = await slowEngine('?coordinate=200&axis=green');
    try {
      assert.ok((await notice(page)).overPicture);
      release();
      await page.waitForFunction(() => location.search.includes('coordinate=200') && window.ormelinPage.shown !== null);
      await page.waitForSelector('#Image[aria-busy="false"]');
      await holdsToRenderer(page, {coordinate: '200', axis: 'green'}, "the link's view");
    } finally {
      await close();
    }
  });
  await t.test('Exit ends the program while a Start waits for the engine', async () => {
    const {page, close} = await slowEngine();
    try {
      await press(page, '#Button1');
      await press(page, '#Button2');
      await page.waitForSelector('#Ended:not([hidden])');
      assert.equal(await page.$eval('#Draw3D', (view) => view.hidden), true);
    } finally {
      await close();
    }
  });
});
