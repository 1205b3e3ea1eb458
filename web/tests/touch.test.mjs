// The Explore section under a finger and under held keys: every text large enough to read on a touch
// screen, the lists' included; every whole value of each slider reached by touch alone on a small
// phone; an arrow key held down on a slider moves it as a drag does, the error box of a value that
// fails opening only once the key is let go.
//   ORMELIN_BROWSER=chromium|firefox ORMELIN_SITE=build-web/site ORMELIN_RENDER=build/ormelin-render
//   node touch.test.mjs
// Exit status 77 (skipped) when puppeteer-core is not installed here (npm ci).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {driversOrSkip} from './drivers.mjs';
import {canvasPixels, differences} from './canvas.mjs';
import {rendered} from './rendered.mjs';
import {typeInto} from './typing.mjs';
import {serve} from './serve.mjs';

const {launch} = await driversOrSkip();
const kind = process.env.ORMELIN_BROWSER || 'chromium';
const site = process.env.ORMELIN_SITE;
const noTouch = kind === 'firefox' && 'touch cannot be emulated in Firefox';

let browser, server, address;
before(async () => {
  ({server, address} = await serve(site));
  browser = await launch(kind);
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openExplore(viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(address);
  await page.waitForSelector('html[data-engine=ready]');
  if (!(await page.$eval('#Explore', (panel) => panel.open))) await page.click('#ExploreCaption');
  await page.waitForSelector('#Explore[open] #SlideAlfa');
  return page;
}

const settled = (page) =>
  page.waitForFunction(() => !window.ormelinPage.sliders.drawing && window.ormelinPage.player.asked.size === 0);

const texts = (page) =>
  page.evaluate(() => ({
    horizontal: document.getElementById('EditAlfa').value,
    vertical: document.getElementById('EditBeta').value,
    coordinate: document.getElementById('EditCoor').value,
  }));

async function holdsToRenderer(page, what) {
  const wanted = await rendered(await texts(page));
  const shown = await canvasPixels(page);
  assert.ok(shown.equals(wanted.pixels), `${what}: the canvas differs in ${differences(shown, wanted.pixels)}`);
  return wanted;
}

const phone = {width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const touchScreens = [
  ['a small phone', phone],
  ['a phone turned sideways', {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true}],
  ['a tablet', {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true}],
];

test('under a finger every text on the page is at least 16 CSS px, the lists included', {skip: noTouch}, async (t) => {
  for (const [name, viewport] of touchScreens) {
    await t.test(name, async () => {
      const page = await openExplore(viewport);
      // A frame that fails, so that the player's message line holds a text too.
      await typeInto(page, 'SweepFrom', '-1');
      await page.tap('#StepForward');
      await page.tap('#StepForward');
      await page.waitForFunction(() => document.getElementById('PlayerMessage').textContent !== '');
      const small = await page.evaluate(() => {
        const visible = (element) =>
          element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
        return [...document.querySelectorAll('body *')]
          .filter(
            (element) =>
              visible(element) &&
              !element.closest('.unseen') &&
              (element.localName === 'select' ||
                [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim())),
          )
          .map((element) => ({
            what: element.id || `${element.localName}.${element.className}` || element.localName,
            size: parseFloat(getComputedStyle(element).fontSize),
          }))
          .filter(({size}) => size < 16);
      });
      assert.deepEqual(small, [], 'texts smaller than 16 px');
      await page.close();
    });
  }
});

test('on a 360 px phone every whole value of each slider is reached by touch alone', {skip: noTouch}, async (t) => {
  const page = await openExplore(phone);
  // A value reached as a finger reaches it: the track touched and slid to about where the value lies,
  // then the steps beside the slider's value tapped until it shows.
  const reach = async (id, value) => {
    const track = await page.$eval(`#${id}`, (slider) => {
      slider.scrollIntoView({block: 'center'});
      const r = slider.getBoundingClientRect();
      return {left: r.left, width: r.width, y: r.top + r.height / 2, min: Number(slider.min), max: Number(slider.max)};
    });
    const x = track.left + 8 + ((value - track.min) / (track.max - track.min)) * (track.width - 16);
    await page.touchscreen.touchStart(track.left + track.width / 2, track.y);
    await page.touchscreen.touchMove(x, track.y);
    await page.touchscreen.touchEnd();
    let taps = 0;
    for (;;) {
      await settled(page);
      // A value on the way that fails (a horizontal angle of 0) says so; the box is closed and the steps go on.
      if (await page.$eval('#ErrorBox', (box) => box.open)) await page.tap('#ErrorBoxOK');
      const now = Number(await page.$eval(`#${id}`, (slider) => slider.value));
      if (now === value) break;
      assert.ok(++taps <= 8, `${id}: ${value} is still ${now} after ${taps - 1} taps on the steps`);
      const step = await page.$(`#${id} ~ .fine-step[aria-label$="${now < value ? 'one more' : 'one less'}"]`);
      await step.tap();
    }
    return taps;
  };
  for (const [id, min, max, targets] of [
    ['SlideAlfa', -360, 360, [-359, -113, 7, 181, 359]],
    ['SlideBeta', -90, 90, [-89, -1, 1, 47, 89]],
    ['SlideCoor', 0, 255, [1, 77, 128, 201, 254]],
  ]) {
    await t.test(id, async () => {
      const track = await page.$eval(`#${id}`, (slider) => slider.getBoundingClientRect().width);
      // The track spans the section, so that a finger's slide lands within a few values.
      assert.ok(track >= 280, `the track of ${id} is ${track} px`);
      for (const value of targets) await reach(id, value);
      // Each end, and one step in from it, by the steps alone.
      for (const value of [min + 1, min, max - 1, max]) await reach(id, value);
    });
  }
  await t.test('a step draws what Start draws for the value it gives', async () => {
    // Typed with the box out of sight: the picture stands over it at the top of a phone's screen.
    await page.$eval('#EditBeta', (edit) => {
      edit.focus();
      edit.select();
    });
    await page.keyboard.type('20');
    await settled(page);
    await page.tap('#SlideAlfa ~ .fine-step[aria-label$="one less"]'); // from the end of its track, 360
    await settled(page);
    assert.equal((await texts(page)).horizontal, '359');
    await holdsToRenderer(page, `horizontal ${(await texts(page)).horizontal}`);
    assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false);
  });
  await page.close();
});

test('an arrow key held on a slider moves it as a drag; the error box waits until it is let go', async (t) => {
  const page = await openExplore({width: 1366, height: 768});
  const hold = async (key, times) => {
    for (let i = 0; i < times; ++i) {
      await page.keyboard.down(key); // held: the keys after the first come as repeats
      await settled(page);
    }
  };
  const boxOpen = () => page.$eval('#ErrorBox', (box) => box.open);
  await t.test('held across a value that fails, it goes on and ends where it is let go', async () => {
    await typeInto(page, 'EditAlfa', '3');
    await page.focus('#SlideAlfa');
    await hold('ArrowLeft', 6); // 2, 1, 0 (fails), -1, -2, -3
    assert.equal(await boxOpen(), false, 'the error box opened while the key was held');
    await page.keyboard.up('ArrowLeft');
    await settled(page);
    assert.equal(await boxOpen(), false);
    assert.equal((await texts(page)).horizontal, '-3', 'keys were lost');
    await holdsToRenderer(page, 'horizontal -3');
  });
  await t.test('let go on a value that fails, the box opens then, with its message', async () => {
    await page.focus('#SlideAlfa');
    await hold('ArrowRight', 3); // -2, -1, 0
    assert.equal(await boxOpen(), false, 'the error box opened while the key was held');
    await page.keyboard.up('ArrowRight');
    await page.waitForSelector('#ErrorBox[open]');
    assert.equal((await texts(page)).horizontal, '0', 'keys were lost');
    const wanted = await holdsToRenderer(page, 'horizontal 0');
    assert.equal(await page.$eval('#ErrorBoxMessage', (p) => p.textContent), wanted.message);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ErrorBox:not([open])');
    // The keys work on after the box.
    await page.focus('#SlideAlfa');
    await page.keyboard.press('ArrowRight');
    await settled(page);
    assert.equal((await texts(page)).horizontal, '1');
    assert.equal(await boxOpen(), false);
  });
  await page.close();
});
