// The page in a real browser, driven as a user drives it: keys typed into the edit boxes, clicks with
// the mouse, the picture read back from the canvas and held byte for byte to ormelin-render's.
//   ORMELIN_BROWSER=chromium|firefox ORMELIN_SITE=build-web/site ORMELIN_RENDER=build/ormelin-render
//   node browser.test.mjs
// Exit status 77 (skipped) when puppeteer-core and axe-core are not installed here (npm ci).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {driversOrSkip} from './drivers.mjs';
import {axeViolations} from './axe.mjs';
import {canvasPixels, differences} from './canvas.mjs';
import {decodePng} from './png.mjs';
import {rendered} from './rendered.mjs';
import {typeInto} from './typing.mjs';
import {serve} from './serve.mjs';

const {launch} = await driversOrSkip();

const kind = process.env.ORMELIN_BROWSER || 'chromium';
const site = process.env.ORMELIN_SITE;
const cases = JSON.parse(readFileSync(new URL('cases.json', import.meta.url)));

let browser, server, address;
before(async () => {
  ({server, address} = await serve(site));
  browser = await launch(kind);
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Counts the repaints that reach the canvas, from the page's first script on.
function countRepaints() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.repaints = 0;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    ++window.repaints;
    return put.apply(this, args);
  };
}

// A laptop's screen unless another is named; the query of a link after the address.
const laptop = {width: 1366, height: 768};
async function openPage({viewport = laptop, query = ''} = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(countRepaints);
  await page.goto(address + query);
  await page.waitForSelector('html[data-engine=ready]');
  return page;
}

async function start(page) {
  await page.click('#Button1');
  await page.waitForSelector('#Image[aria-busy="false"]');
}

const state = (page) =>
  page.evaluate(() => ({
    busy: document.getElementById('Image').getAttribute('aria-busy'),
    coordinate: document.getElementById('EditCoor').value,
    ended: !document.getElementById('Ended').hidden,
    viewShown: !document.getElementById('Draw3D').hidden,
    panelShown: !document.getElementById('ControlPanel').hidden,
    errorOpen: document.getElementById('ErrorBox').open,
    focused: document.activeElement?.id,
    repaints: window.repaints,
  }));

test('the page starts as the desktop program starts', async () => {
  const page = await openPage();
  const shown = await page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent.trim();
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    };
    const image = document.getElementById('Image');
    return {
      lang: document.documentElement.lang,
      captions: [text('ControlPanelCaption'), text('Draw3DCaption')],
      buttons: [text('Button1'), text('Button2')],
      statics: [1, 2, 3, 4].map((n) => text(`StaticText${n}`)),
      radios: ['RedButton', 'GreenButton', 'BlueButton'].map((id) => document.getElementById(id).checked),
      edits: ['EditCoor', 'EditAlfa', 'EditBeta'].map((id) => document.getElementById(id).value),
      labels: ['EditCoor', 'EditAlfa', 'EditBeta'].map((id) => document.getElementById(id).labels[0].id),
      image: [image.width, image.height, ...box('Image')],
      panel: box('ControlPanel'),
      view: box('Draw3D'),
      start: box('Button1'),
      // Each control's place and size in the panel's client area, as the desktop lays them out.
      controls: [
        'Button1',
        'Button2',
        'StaticText1',
        'RedLabel',
        'GreenLabel',
        'BlueLabel',
        'StaticText2',
        'EditCoor',
        'EditAlfa',
        'EditBeta',
        'StaticText3',
        'StaticText4',
      ].map((id) => {
        const client = document.querySelector('#ControlPanel .client').getBoundingClientRect();
        const r = document.getElementById(id).getBoundingClientRect();
        return [r.left - client.left, r.top - client.top, r.width, r.height];
      }),
      font: getComputedStyle(document.getElementById('StaticText1')).fontSize,
    };
  });
  assert.equal(shown.lang, 'en');
  assert.deepEqual(shown.captions, ['Control panel', 'Ormelin']);
  assert.deepEqual(shown.buttons, ['Start', 'Exit']);
  assert.deepEqual(shown.statics, ['Cut is perpendicular to', 'Axis Intersect.', 'Horizont. angle', 'Vertical angle']);
  assert.deepEqual(shown.radios, [true, false, false]);
  assert.deepEqual(shown.edits, ['128', '30', '20']);
  assert.deepEqual(shown.labels, ['StaticText2', 'StaticText3', 'StaticText4']);
  assert.deepEqual(shown.panel, [181, 100, 183, 232]);
  assert.equal(shown.view[0], 370);
  assert.equal(shown.view[1], 100);
  assert.deepEqual(shown.image.slice(0, 2), [500, 500]);
  assert.deepEqual(shown.image.slice(4), [500, 500], 'the picture is unscaled');
  assert.equal(shown.start[2], 65);
  assert.deepEqual(shown.controls, [
    [7, 7, 65, 26],
    [85, 7, 59, 26],
    [33, 46, 109, 17],
    [7, 72, 39, 13],
    [52, 72, 53, 13],
    [111, 72, 52, 13],
    [20, 98, 70, 17],
    [111, 98, 33, 21],
    [111, 124, 33, 21],
    [111, 150, 33, 21],
    [20, 124, 75, 17],
    [20, 150, 68, 17],
  ]);
  assert.equal(shown.font, '10px');
  assert.ok(
    (await canvasPixels(page)).every((byte) => byte === 255),
    'the raster starts white',
  );
  assert.equal((await state(page)).busy, 'false');
  await page.close();
});

test('Start draws every set as ormelin-render draws it, failing sets included', async (t) => {
  const page = await openPage();
  for (const set of cases) {
    await t.test(set.name, async () => {
      const expected = await rendered(set);
      const previous = await canvasPixels(page);
      await typeInto(page, 'EditAlfa', set.horizontal ?? '30');
      await typeInto(page, 'EditBeta', set.vertical ?? '20');
      await typeInto(page, 'EditCoor', set.coordinate ?? '128');
      await page.click(`#${{red: 'Red', green: 'Green', blue: 'Blue'}[set.axis ?? 'red']}Button`);
      await start(page);
      const drawn = await canvasPixels(page);
      // A set that fails while its texts are read leaves the previous picture, where the renderer has
      // only its white raster.
      const failsBeforeClearing = expected.message !== '' && expected.pixels.every((byte) => byte === 255);
      const wanted = failsBeforeClearing && !drawn.equals(expected.pixels) ? previous : expected.pixels;
      assert.ok(
        drawn.equals(wanted),
        `the canvas differs from the renderer's picture in ${differences(drawn, wanted)}`,
      );
      const now = await state(page);
      assert.equal(now.errorOpen, expected.message !== '');
      if (expected.message) {
        const box = await page.evaluate(() => [
          document.getElementById('ErrorBoxCaption').textContent,
          document.getElementById('ErrorBoxMessage').textContent,
        ]);
        assert.deepEqual(box, ['ormelin', expected.message]);
        await page.click('#ErrorBoxOK');
        await page.waitForFunction(() => !document.getElementById('ErrorBox').open);
      }
    });
  }
  await page.close();
});

test('the picture grows on the screen with 106 repaints', async () => {
  const page = await openPage();
  await page.evaluate(() => {
    window.repaints = 0;
  });
  await start(page);
  assert.equal((await state(page)).repaints, 106);
  await page.close();
});

test('Tab goes through the controls in their order; the radio buttons are one group', async () => {
  const page = await openPage();
  await page.focus('#Button1');
  const order = ['Button1'];
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press('Tab');
    order.push((await state(page)).focused);
  }
  assert.deepEqual(order, ['Button1', 'Button2', 'RedButton', 'EditCoor', 'EditAlfa', 'EditBeta']);
  await page.click('#BlueButton');
  await page.click('#GreenButton');
  const checked = await page.evaluate(() =>
    ['RedButton', 'GreenButton', 'BlueButton'].map((id) => document.getElementById(id).checked),
  );
  assert.deepEqual(checked, [false, true, false]);
  await page.close();
});

// The drawing's end can be held back, so that input certainly comes while the page is drawing: the
// worker's "done" reaches the page only when the test lets it.
function holdDrawingsEnd() {
  const RealWorker = window.Worker;
  window.endHeld = false;
  window.Worker = class extends RealWorker {
    set onmessage(handler) {
      super.onmessage = (event) => {
        if (window.endHeld && event.data.type === 'done') window.releaseEnd = () => handler(event);
        else handler(event);
      };
    }
  };
}

test('input given during a drawing waits for its end: a click, typed text, then Exit', async () => {
  const page = await browser.newPage();
  await page.setViewport(laptop);
  await page.evaluateOnNewDocument(countRepaints);
  await page.evaluateOnNewDocument(holdDrawingsEnd);
  await page.goto(address);
  await page.waitForSelector('html[data-engine=ready]');
  await typeInto(page, 'EditCoor', '12');
  await page.evaluate(() => {
    window.endHeld = true;
    window.repaints = 0;
  });
  await page.click('#Button1');
  await page.waitForFunction(() => window.releaseEnd);
  await page.click('#EditCoor');
  await page.keyboard.type('3');
  await page.click('#Button2');
  const during = await state(page);
  assert.equal(during.busy, 'true');
  assert.equal(during.coordinate, '12');
  assert.equal(during.focused, 'Button1');
  assert.ok(during.viewShown && !during.ended);
  await page.evaluate(() => {
    window.endHeld = false;
    window.releaseEnd();
  });
  const ended = await state(page);
  assert.equal(ended.coordinate, '123');
  assert.ok(!ended.viewShown && !ended.panelShown && ended.ended);
  assert.equal(ended.repaints, 106, 'Exit came after the whole drawing');
  await page.close();
});

test('closing the panel hides it; closing the view window ends the program', async () => {
  const page = await openPage();
  await page.click('#ControlPanel .close');
  let now = await state(page);
  assert.ok(!now.panelShown && now.viewShown && !now.ended);
  await page.click('#Draw3D .close');
  now = await state(page);
  assert.ok(!now.viewShown && now.ended);
  const notice = await page.$eval('#Ended', (ended) => ended.textContent);
  assert.match(notice, /Ormelin has ended/);
  assert.match(notice, /reload/i);
  await page.close();
});

test('an error box closes with Enter on OK and the program goes on', async () => {
  const page = await openPage();
  await typeInto(page, 'EditBeta', '1e400');
  await start(page);
  assert.ok((await state(page)).errorOpen);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ErrorBoxOK');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('ErrorBox').open);
  await typeInto(page, 'EditBeta', '20');
  await start(page);
  assert.ok((await canvasPixels(page)).equals((await rendered({})).pixels));
  await page.close();
});

test('axe finds no accessibility violations after a drawing and with the error box open', async () => {
  const page = await openPage();
  await start(page);
  assert.deepEqual(await axeViolations(page), []);
  await typeInto(page, 'EditBeta', '0');
  await start(page);
  assert.deepEqual(await axeViolations(page), []);
  await page.close();
});

// What a user of each screen sees: whether the page scrolls sideways, where the picture stands and how
// many device pixels each raster pixel takes, and the smallest control and text under touch.
const layout = (page) =>
  page.evaluate(() => {
    const visible = (element) =>
      element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    const picture = document.getElementById('Image').getBoundingClientRect();
    const controls = [...document.querySelectorAll('button, input, label.radio')].filter(visible).map((control) => {
      const r = control.getBoundingClientRect();
      return {id: control.id || control.className, width: r.width, height: r.height};
    });
    const texts = [...document.querySelectorAll('body *')]
      .filter(
        (element) =>
          visible(element) &&
          !element.closest('.unseen') &&
          [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()),
      )
      .map((element) => ({id: element.id || element.tagName, size: parseFloat(getComputedStyle(element).fontSize)}));
    return {
      sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
      picture: {left: picture.left, right: picture.right, width: picture.width, height: picture.height},
      screen: {width: document.documentElement.clientWidth, height: innerHeight},
      devicePixels: (picture.width * devicePixelRatio) / 500,
      rendering: getComputedStyle(document.getElementById('Image')).imageRendering,
      arrangement: getComputedStyle(document.documentElement).getPropertyValue('--arrangement').trim(),
      smallestControl: controls.reduce((a, b) => (Math.min(a.width, a.height) <= Math.min(b.width, b.height) ? a : b)),
      smallestText: texts.reduce((a, b) => (a.size <= b.size ? a : b)),
    };
  });

const screens = [
  {name: 'a small phone', viewport: {width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true}},
  {name: 'a phone', viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {
    name: 'a phone turned sideways',
    viewport: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  },
  {
    name: 'a portrait tablet',
    viewport: {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
  },
  {name: 'a laptop', viewport: laptop, arrangement: 'desktop'},
  {name: 'a projector', viewport: {width: 1920, height: 1080}, arrangement: 'desktop'},
  // 200 % zoom: half the CSS pixels, two device pixels to each.
  {name: 'a laptop at 200 % zoom', viewport: {width: 683, height: 384, deviceScaleFactor: 2}},
];

test('on every screen the whole picture shows sharp, nothing scrolls sideways, touch targets are large', async (t) => {
  const expected = (await rendered({})).pixels;
  for (const {name, viewport, arrangement = 'flow'} of screens) {
    await t.test(
      name,
      {skip: viewport.hasTouch && kind === 'firefox' && 'touch cannot be emulated in Firefox'},
      async () => {
        const page = await openPage({viewport});
        await start(page);
        const shown = await layout(page);
        assert.equal(shown.arrangement, arrangement);
        assert.ok(!shown.sideways, 'the page scrolls sideways');
        assert.ok(shown.picture.left >= 0 && shown.picture.right <= shown.screen.width, 'the picture is cut off');
        assert.ok(shown.picture.height <= shown.screen.height, 'the picture is taller than the screen');
        // A whole number of device pixels per raster pixel, or scaled pixel for pixel, never smoothed.
        assert.ok(
          (Math.abs(shown.devicePixels - Math.round(shown.devicePixels)) < 0.01 && shown.devicePixels >= 1) ||
            shown.rendering === 'pixelated',
          `a raster pixel takes ${shown.devicePixels} device pixels`,
        );
        if (viewport.hasTouch) {
          const {smallestControl: control, smallestText: text} = shown;
          assert.ok(
            control.width >= 24 && control.height >= 24,
            `${control.id} is ${control.width} by ${control.height}`,
          );
          assert.ok(text.size >= 16, `the text of ${text.id} is ${text.size} px`);
        }
        assert.ok((await canvasPixels(page)).equals(expected));
        assert.deepEqual(await axeViolations(page), []);
        await page.close();
      },
    );
  }
});

test(
  'full screen shows the picture at the largest whole multiple, the panel beside it',
  {skip: kind === 'firefox' && 'headless Firefox has no full screen'},
  async () => {
    const page = await openPage({viewport: {width: 1920, height: 1080}});
    await page.click('#FullScreen');
    await page.waitForFunction(
      () => document.fullscreenElement && document.getElementById('Image').getBoundingClientRect().width === 1000,
    );
    const [picture, panel] = await page.evaluate(() =>
      ['Image', 'ControlPanel'].map((id) => document.getElementById(id).getBoundingClientRect().toJSON()),
    );
    assert.ok(panel.left >= picture.right, 'the panel stands beside the picture');
    assert.equal(await page.$eval('#FullScreen', (button) => button.textContent), 'Leave full screen');
    await page.click('#FullScreen');
    await page.waitForFunction(() => !document.fullscreenElement);
    assert.equal((await layout(page)).arrangement, 'desktop');
    await page.close();
  },
);

// The saved file, caught as it is handed to the browser's downloads.
async function savedPicture(page) {
  await page.evaluate(() => {
    window.saved = new Promise((done) => {
      HTMLAnchorElement.prototype.click = async function () {
        const bytes = new Uint8Array(await (await fetch(this.href)).arrayBuffer());
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        done({name: this.download, png: btoa(binary)});
      };
    });
  });
  await page.click('#SavePicture');
  const {name, png} = await page.evaluate(() => window.saved);
  return {name, picture: decodePng(Buffer.from(png, 'base64'))};
}

test('Save picture gives the raster as a PNG named by its parameters', async () => {
  const page = await openPage();
  await typeInto(page, 'EditCoor', '200');
  await typeInto(page, 'EditAlfa', '45');
  await page.click('#GreenButton');
  await start(page);
  const {name, picture} = await savedPicture(page);
  assert.equal(name, 'ormelin-green-200-45-20.png');
  assert.deepEqual([picture.width, picture.height], [500, 500]);
  assert.ok(picture.rgb.equals((await rendered({axis: 'green', coordinate: '200', horizontal: '45'})).pixels));
  // A Start that fails before it clears the raster leaves the picture, and its name, as they were.
  await typeInto(page, 'EditBeta', '1e400');
  await start(page);
  await page.click('#ErrorBoxOK');
  assert.equal((await savedPicture(page)).name, 'ormelin-green-200-45-20.png');
  await page.close();
});

// Texts too long to type, put into the boxes as if pasted.
const paste = (page, pasted) =>
  page.evaluate((boxes) => {
    for (const [id, text] of Object.entries(boxes)) {
      const edit = document.getElementById(id);
      edit.value = text;
      edit.dispatchEvent(new Event('input', {bubbles: true}));
    }
  }, pasted);

test('Save picture is offered once a picture is drawn, and saves any texts under a name that fits', async (t) => {
  const zeros = (count) => '0'.repeat(count);
  const sets = [
    {
      name: 'two texts of 300 characters',
      texts: {EditAlfa: `45.${zeros(297)}`, EditBeta: `20.${zeros(297)}`},
      saved: /^ormelin-red-128-45\.0+~-20\.0+~\.png$/,
    },
    {
      name: 'one text of 1000 characters beside short ones',
      texts: {EditCoor: '7', EditAlfa: '-30', EditBeta: `${zeros(997)}15`},
      saved: /^ormelin-red-7--30-0+~\.png$/,
    },
    {
      name: 'texts of characters no file name takes',
      texts: {EditCoor: '200', EditAlfa: '45 /\\:*?"<>|', EditBeta: '20'},
      saved: /^ormelin-red-200-45__________-20\.png$/,
    },
  ];
  const page = await openPage();
  assert.equal(await page.$eval('#SavePicture', (save) => save.disabled), true, 'Save is offered before a drawing');
  for (const set of sets) {
    await t.test(set.name, async () => {
      await paste(page, set.texts);
      await start(page);
      assert.equal(await page.$eval('#ErrorBox', (box) => box.open), false);
      const {name, picture} = await savedPicture(page);
      assert.match(name, set.saved);
      assert.ok(Buffer.byteLength(name) <= 255, `the name has ${Buffer.byteLength(name)} bytes`);
      const texts = await page.evaluate(() =>
        Object.fromEntries(
          [
            ['coordinate', 'EditCoor'],
            ['horizontal', 'EditAlfa'],
            ['vertical', 'EditBeta'],
          ].map(([name, id]) => [name, document.getElementById(id).value]),
        ),
      );
      assert.ok(picture.rgb.equals((await rendered(texts)).pixels), 'the saved picture is not the drawing');
    });
  }
  await page.close();
  await t.test(
    'the browser saves the file under that name',
    {skip: kind !== 'chromium' && "only Chromium's downloads can be sent to a folder here"},
    async () => {
      const folder = mkdtempSync(join(tmpdir(), 'ormelin-saved-'));
      const context = await browser.createBrowserContext({downloadBehavior: {policy: 'allow', downloadPath: folder}});
      try {
        const saving = await context.newPage();
        await saving.setViewport(laptop);
        await saving.goto(address);
        await saving.waitForSelector('html[data-engine=ready]');
        await paste(saving, sets[0].texts);
        await start(saving);
        await saving.click('#SavePicture');
        let saved = [];
        for (let tries = 0; tries < 300 && !saved.some((file) => sets[0].saved.test(file)); ++tries) {
          await new Promise((done) => setTimeout(done, 100));
          saved = readdirSync(folder);
        }
        assert.ok(
          saved.some((file) => sets[0].saved.test(file)),
          `the folder holds ${JSON.stringify(saved)}`,
        );
      } finally {
        await context.close();
        rmSync(folder, {recursive: true, force: true});
      }
    },
  );
});

const view = (page) =>
  page.evaluate(() => ({
    search: location.search,
    texts: ['EditCoor', 'EditAlfa', 'EditBeta'].map((id) => document.getElementById(id).value),
    axis: ['RedButton', 'GreenButton', 'BlueButton'].find((id) => document.getElementById(id).checked),
  }));

test('a link opens with its texts and draws them, failing texts included', async (t) => {
  const links = [
    {
      name: 'a view',
      query: '?axis=green&coordinate=200&horizontal=45',
      texts: ['200', '45', '20'],
      axis: 'GreenButton',
      set: {axis: 'green', coordinate: '200', horizontal: '45'},
    },
    {
      name: 'texts that fail',
      query: '?vertical=1e400',
      texts: ['128', '30', '1e400'],
      axis: 'RedButton',
      set: {vertical: '1e400'},
    },
    {
      // As the renderer takes the last of an option given twice.
      name: 'a name given twice counts as last given, and blanks around the axis do not count',
      query: '?horizontal=10&horizontal=50&axis=red&axis=%20Blue%20&vertical=5&vertical=',
      texts: ['128', '50', ''],
      axis: 'BlueButton',
      set: {horizontal: '50', vertical: '', axis: 'blue'},
    },
    {
      name: 'unknown names and an axis that is none of the three',
      query: '?axis=purple&colour=red&Coordinate=7',
      texts: ['128', '30', '20'],
      axis: 'RedButton',
    },
  ];
  for (const link of links) {
    await t.test(link.name, async () => {
      const page = await openPage({query: link.query});
      if (link.set) await page.waitForFunction(() => window.repaints > 1 || document.getElementById('ErrorBox').open);
      await page.waitForSelector('#Image[aria-busy="false"]');
      const now = await view(page);
      assert.deepEqual([now.texts, now.axis], [link.texts, link.axis]);
      const expected = link.set ? await rendered(link.set) : {pixels: Buffer.alloc(500 * 500 * 3, 255), message: ''};
      assert.ok((await canvasPixels(page)).equals(expected.pixels));
      assert.equal(await page.$eval('#ErrorBoxMessage', (message) => message.textContent), expected.message);
      await page.close();
    });
  }
});

test('after Start the address carries the texts, and every text comes back through it', async () => {
  const page = await openPage();
  const texts = ['', ' 12,5 ', 'é €+&=%#?'];
  for (const [i, id] of ['EditCoor', 'EditAlfa', 'EditBeta'].entries()) await typeInto(page, id, texts[i]);
  await page.click('#BlueButton');
  await start(page);
  const {search} = await view(page);
  assert.match(search, /^\?axis=blue&coordinate=&horizontal=/);
  const reopened = await openPage({query: search});
  await reopened.waitForSelector('#Image[aria-busy="false"]');
  assert.deepEqual(await view(reopened), {search, texts, axis: 'BlueButton'});
  assert.ok((await canvasPixels(reopened)).equals(await canvasPixels(page)));
  await Promise.all([page.close(), reopened.close()]);
});

test(
  'Copy link puts the address on the clipboard',
  {skip: kind === 'firefox' && 'the clipboard needs a permission Firefox does not grant here'},
  async () => {
    const page = await openPage();
    await browser
      .defaultBrowserContext()
      .overridePermissions(address, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await start(page);
    await page.click('#CopyLink');
    await page.waitForFunction(() => document.getElementById('ToolsStatus').textContent !== '');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await page.evaluate(() => location.href));
    await page.close();
  },
);

test('a closed control panel comes back with its texts', async () => {
  const page = await openPage();
  await typeInto(page, 'EditCoor', '77');
  await page.click('#ControlPanel .close');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ShowPanel');
  await page.click('#ShowPanel');
  const now = await state(page);
  assert.ok(now.panelShown && !now.ended);
  assert.equal(now.coordinate, '77');
  assert.ok(await page.$eval('#ShowPanel', (button) => button.hidden));
  await page.close();
});
