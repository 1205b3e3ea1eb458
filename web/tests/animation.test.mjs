// ormelin-render's animated WebP played by a real browser: the <img> loads it, and the browser's own
// decoder (WebCodecs' ImageDecoder, where the browser has one) gives back every frame, its time and its
// pixels exactly as the same sweep draws them one picture at a time.
//   ORMELIN_BROWSER=chromium|firefox ORMELIN_RENDER=build/ormelin-render node animation.test.mjs
// Exit status 77 (skipped) when puppeteer-core is not installed here (npm ci).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {promisify} from 'node:util';
import {driversOrSkip} from './drivers.mjs';
import {serve} from './serve.mjs';

const {launch} = await driversOrSkip();

const kind = process.env.ORMELIN_BROWSER || 'chromium';
const render = process.env.ORMELIN_RENDER;

// Small enough to decode quickly. The cube runs at the default rate (no --fps), whose frames must mix
// 83 and 84 ms; the cut at one whose frames are whole milliseconds. --fps is for the .webp alone.
const animations = [
  {name: 'the turning cube', file: 'cube', sweep: ['horizontal', 1, 24, 1], options: [], rate: [], fps: 12},
  {
    name: 'the moving cut',
    file: 'cut',
    sweep: ['coordinate', 0, 60, 4],
    options: ['--axis', 'blue'],
    rate: ['--fps', '25'],
    fps: 25,
  },
];

const frameCount = ({sweep: [, from, to, step]}) => Math.floor((to - from) / step) + 1;
const framePath = (animation, k) => `${animation.file}-${String(k).padStart(3, '0')}.ppm`;

// The renderer keeps milliseconds: frame k starts at round(1000 k / fps) ms.
function durations({fps}, count) {
  const start = (k) => Math.round((1000 * k) / fps);
  return Array.from({length: count}, (_, k) => (start(k + 1) - start(k)) * 1000);
}

// Defined in the page: a PPM's RGB rows, and how a picture drawn on a fresh canvas parts from them.
function pageHelpers() {
  window.reference = async (url) => {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const header = /^P6\s(\d+)\s(\d+)\s255\s/.exec(new TextDecoder('latin1').decode(bytes.subarray(0, 32)));
    if (!header) throw new Error(`${url} is not a binary PPM`);
    const [width, height] = [Number(header[1]), Number(header[2])];
    const rgb = bytes.subarray(header[0].length);
    if (rgb.length !== width * height * 3) throw new Error(`${url} is cut short`);
    return {width, height, rgb};
  };
  // null when every pixel equals the reference's and is opaque. A fresh canvas each time, so that a
  // frame the decoder failed to lay over the one before shows as transparent rather than as the old one.
  window.difference = (picture, {width, height, rgb}) => {
    const context = new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
    context.drawImage(picture, 0, 0);
    const rgba = context.getImageData(0, 0, width, height).data;
    let count = 0,
      first;
    for (let p = 0, q = 0; q < rgb.length; p += 4, q += 3) {
      if (rgba[p] === rgb[q] && rgba[p + 1] === rgb[q + 1] && rgba[p + 2] === rgb[q + 2] && rgba[p + 3] === 255)
        continue;
      if (count++ === 0) {
        first =
          `column ${(q / 3) % width}, row ${Math.floor(q / 3 / width)}: RGBA ${[...rgba.subarray(p, p + 4)]}` +
          ` for ormelin-render's RGB ${[...rgb.subarray(q, q + 3)]}`;
      }
    }
    return count ? `${count} pixels differ, the first at ${first}` : null;
  };
}

let folder, server, address, browser, page;
before(async () => {
  assert.ok(render, 'ORMELIN_RENDER names ormelin-render');
  folder = mkdtempSync(join(tmpdir(), 'ormelin-animation-'));
  const run = promisify(execFile);
  await Promise.all(
    animations.map(async (animation) => {
      const args = [...animation.options, '--sweep', ...animation.sweep.map(String)];
      await run(render, [...args, ...animation.rate, '-o', join(folder, `${animation.file}.webp`)]);
      await run(render, [...args, '-o', join(folder, `${animation.file}-%03d.ppm`)]);
    }),
  );
  // A page of the same origin as the files, so that the canvases they are drawn on can be read.
  writeFileSync(join(folder, 'index.html'), '<!doctype html><html lang="en"><title>Animations</title></html>\n');
  ({server, address} = await serve(folder));
  browser = await launch(kind);
  page = await browser.newPage();
  await page.goto(address);
  await page.evaluate(pageHelpers);
});
after(async () => {
  await browser?.close();
  server?.close();
  if (folder) rmSync(folder, {recursive: true, force: true});
});

for (const animation of animations) {
  const count = frameCount(animation);
  test(`${animation.name} plays in ${kind} frame for frame`, async (t) => {
    await t.test('an <img> loads it at 500 by 500 and draws its first frame', async () => {
      const shown = await page.evaluate(
        async (source, first) => {
          const image = document.createElement('img');
          document.body.append(image);
          const loaded = new Promise((done, fail) => {
            image.onload = done;
            image.onerror = () => fail(new Error(`${source} did not load`));
          });
          image.src = source;
          await loaded;
          return {
            size: [image.naturalWidth, image.naturalHeight],
            difference: window.difference(image, await window.reference(first)),
          };
        },
        `${animation.file}.webp`,
        framePath(animation, 0),
      );
      assert.deepEqual(shown.size, [500, 500]);
      assert.equal(shown.difference, null, 'the <img> against frame 0');
    });

    const decoded = await page.evaluate(
      async (source, references) => {
        if (typeof ImageDecoder === 'undefined') return {missing: 'ImageDecoder'};
        if (!(await ImageDecoder.isTypeSupported('image/webp'))) return {missing: 'an ImageDecoder for image/webp'};
        const decoder = new ImageDecoder({
          data: await (await fetch(source)).arrayBuffer(),
          type: 'image/webp',
          colorSpaceConversion: 'none',
        });
        await decoder.tracks.ready;
        await decoder.completed;
        const track = decoder.tracks.selectedTrack;
        const frames = [];
        for (let k = 0; k < track.frameCount; ++k) {
          const {image} = await decoder.decode({frameIndex: k});
          frames.push({
            duration: image.duration,
            difference: k < references.length ? window.difference(image, await window.reference(references[k])) : null,
          });
          image.close();
        }
        // Infinity does not survive the trip back as itself.
        const found = {animated: track.animated, repetitionCount: String(track.repetitionCount), frames};
        decoder.close();
        return found;
      },
      `${animation.file}.webp`,
      Array.from({length: count}, (_, k) => framePath(animation, k)),
    );
    if (decoded.missing) {
      console.log(`NOTE: ${kind} has no ${decoded.missing}: only the <img> and its first frame are checked`);
      t.skip(`${kind} has no ${decoded.missing}`);
      return;
    }

    await t.test('its decoder finds one frame per value, looping for ever, each lasting 1/fps s', () => {
      assert.equal(decoded.animated, true);
      assert.equal(decoded.repetitionCount, 'Infinity');
      assert.equal(decoded.frames.length, count);
      assert.deepEqual(
        decoded.frames.map((frame) => frame.duration),
        durations(animation, count),
      );
    });

    await t.test('every frame it decodes is the picture drawn for that value, byte for byte', () => {
      decoded.frames.forEach((frame, k) =>
        assert.equal(frame.difference, null, `frame ${k} (${framePath(animation, k)})`),
      );
    });
  });
}
