// What is handed out beside the page: the single file opened from disk, the site kept by its service
// worker for use with no network, a new build replacing the old one whole, and the page installable.
//   ORMELIN_BROWSER=chromium|firefox ORMELIN_SITE=build-web/site ORMELIN_RENDER=build/ormelin-render
//   node offline.test.mjs
// The single file (ormelin.html) and the staged files that the site is bundled from (stage/) are
// taken from the web build tree around ORMELIN_SITE. Exit status 77 (skipped) when puppeteer-core is
// not installed here (npm ci).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {driversOrSkip} from './drivers.mjs';
import {canvasPixels} from './canvas.mjs';
import {rendered} from './rendered.mjs';
import {typeInto} from './typing.mjs';
import {serve as serveFolder} from './serve.mjs';

const {launch} = await driversOrSkip();

const kind = process.env.ORMELIN_BROWSER || 'chromium';
const site = resolve(process.env.ORMELIN_SITE);
const build = dirname(site);
const bundle = fileURLToPath(new URL('../tools/bundle.mjs', import.meta.url));
const versionOf = (folder) => /const version = '([0-9a-f]+)'/.exec(readFileSync(join(folder, 'sw.js'), 'utf8'))[1];

// The defaults, and a drawing that stops with an error after part of the picture is drawn.
const sets = [
  {name: 'the defaults'},
  {name: 'a scan line out of range', horizontal: '-720', vertical: '89.99999999999999'},
];

let browser;
const servers = [];
const scratch = mkdtempSync(join(tmpdir(), 'ormelin-offline-'));
before(async () => {
  browser = await launch(kind);
});
after(async () => {
  await browser?.close();
  for (const server of servers) if (server.listening) await stopped(server);
  rmSync(scratch, {recursive: true, force: true});
});

// Start enabled, and the drawing of the view in the address (the last Start's, once reloaded) ended:
// typing during it would wait for its end, and a held Control+A is dropped as on the desktop.
const ready = async (page) => {
  await page.waitForSelector('html[data-engine=ready]', {timeout: 30000});
  await page.waitForSelector('#Image[aria-busy="false"]', {timeout: 30000});
};

// Types a set in, presses Start and holds the canvas and the error box to ormelin-render's.
async function drawsAsRenderer(page, set) {
  const expected = await rendered(set);
  await typeInto(page, 'EditAlfa', set.horizontal ?? '30');
  await typeInto(page, 'EditBeta', set.vertical ?? '20');
  await typeInto(page, 'EditCoor', set.coordinate ?? '128');
  await page.click('#Button1');
  await page.waitForSelector('#Image[aria-busy="false"]');
  assert.ok(
    (await canvasPixels(page)).equals(expected.pixels),
    `${set.name}: the canvas differs from the renderer's picture`,
  );
  const message = await page.evaluate(() =>
    document.getElementById('ErrorBox').open ? document.getElementById('ErrorBoxMessage').textContent : '',
  );
  assert.equal(message, expected.message, set.name);
  if (message) {
    await page.click('#ErrorBoxOK');
    await page.waitForFunction(() => !document.getElementById('ErrorBox').open);
  }
}

// Once the service worker has kept the site and controls the page.
const keptBy = (page) =>
  page.waitForFunction(async () => navigator.serviceWorker.controller !== null && (await caches.keys()).length === 1, {
    timeout: 30000,
    polling: 100,
  });

const cacheVersions = (page) => page.evaluate(async () => (await caches.keys()).map((name) => name.split(' ')[1]));

async function serve(...options) {
  const served = await serveFolder(...options);
  servers.push(served.server);
  return served;
}

async function stopped(server) {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
}

test('the single file, opened from disk, draws as ormelin-render draws and fetches nothing', async () => {
  const file = pathToFileURL(join(build, 'ormelin.html')).href;
  const page = await browser.newPage();
  const fetched = [];
  page.on('request', (request) => fetched.push(request.url()));
  await page.goto(file);
  await ready(page);
  for (const set of sets) await drawsAsRenderer(page, set);
  assert.deepEqual(
    fetched.filter((url) => url !== file && !/^(?:data|blob):/.test(url)),
    [],
  );
  assert.equal(await page.evaluate(() => document.getElementById('CannotStart').hidden), true);
  await page.close();
});

test('after one visit the page starts and draws with no network', async () => {
  const {server, address} = await serve(site);
  const page = await browser.newPage();
  await page.goto(address);
  await ready(page);
  await keptBy(page);
  await stopped(server);
  await page.reload();
  await ready(page);
  await drawsAsRenderer(page, sets[0]);
  assert.deepEqual(await cacheVersions(page), [versionOf(site)]);
  await page.close();
});

test('a new build from the same address replaces the old one whole on the next load', async () => {
  // Build B: the same sources with one file changed, bundled as the build bundles them.
  const stage = join(scratch, 'stage'),
    siteB = join(scratch, 'site');
  cpSync(join(build, 'stage'), stage, {recursive: true});
  appendFileSync(join(stage, 'style.css'), ':root { --build: "B"; }\n');
  execFileSync(process.execPath, [bundle, 'site', stage, siteB]);
  const [a, b] = [versionOf(site), versionOf(siteB)];
  assert.notEqual(a, b);

  const first = await serve(site);
  const page = await browser.newPage();
  await page.goto(first.address);
  await ready(page);
  await keptBy(page);
  await stopped(first.server);

  const second = await serve(siteB, Number(new URL(first.address).port));
  const asked = [];
  second.server.on('request', (request) => asked.push(request.url));
  await page.reload();
  await ready(page);
  await drawsAsRenderer(page, sets[0]);
  const used = await page.evaluate(() => ({
    build: getComputedStyle(document.documentElement).getPropertyValue('--build').trim(),
    resources: performance
      .getEntriesByType('resource')
      .map((entry) => entry.name)
      .filter((name) => name.includes('?v=')),
  }));
  assert.equal(used.build, '"B"');
  assert.ok(used.resources.length > 0);
  assert.deepEqual(
    used.resources.filter((name) => !name.endsWith(`?v=${b}`)),
    [],
  );
  assert.deepEqual(
    asked.filter((url) => url.includes(`?v=${a}`)),
    [],
    'a file of build A was asked for',
  );
  // B's worker takes over and drops A's cache; with the network gone again, B is what starts.
  await page.waitForFunction(
    async (version) =>
      (await caches.keys()).every((name) => name.split(' ')[1] === version) && (await caches.keys()).length === 1,
    {timeout: 30000, polling: 100},
    b,
  );
  await stopped(second.server);
  await page.reload();
  await ready(page);
  assert.equal(
    await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--build').trim()),
    '"B"',
  );
  await drawsAsRenderer(page, sets[0]);
  await page.close();
});

test(
  'the browser finds nothing that keeps the page from being installed',
  {skip: kind !== 'chromium' && 'Chromium alone reports it'},
  async () => {
    const {server, address} = await serve(site);
    const page = await browser.newPage();
    await page.goto(address);
    await ready(page);
    await keptBy(page);
    const session = await page.target().createCDPSession();
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const {errors} = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    await page.close();
    await stopped(server);
  },
);
