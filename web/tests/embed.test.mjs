// The page where it is embedded or handed out: in a learning platform's sandboxed frame, served under a
// Content-Security-Policy, and as the zip's folder opened from disk. In each it works, or its notice
// says what is wrong and what to do in the words of that case.
//   ORMELIN_BROWSER=chromium|firefox ORMELIN_SITE=build-web/site ORMELIN_RENDER=build/ormelin-render
//   node embed.test.mjs
// The single file (ormelin.html) and the zip are taken from the web build tree around ORMELIN_SITE.
// Exit status 77 (skipped) when puppeteer-core is not installed here (npm ci).
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {driversOrSkip} from './drivers.mjs';
import {axeViolations} from './axe.mjs';
import {canvasPixels, differences} from './canvas.mjs';
import {rendered} from './rendered.mjs';
import {serve as serveFolder} from './serve.mjs';

const {launch} = await driversOrSkip();

const kind = process.env.ORMELIN_BROWSER || 'chromium';
const site = resolve(process.env.ORMELIN_SITE);
const build = dirname(site);

// What a learning platform's host may send: the strict policy many send, one that forbids WebAssembly
// alone, and the one the README and the notice ask for, under which both forms of the page work.
const policies = {
  strict: "default-src 'self'",
  noWebAssembly: "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'",
  asked:
    "default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; worker-src 'self' blob:; style-src 'self' 'unsafe-inline'",
};

let browser, driverUnderPolicy;
const servers = [];
const scratch = mkdtempSync(join(tmpdir(), 'ormelin-embed-'));
before(async () => {
  browser = await launch(kind);
  driverUnderPolicy = await driverRefusedByPolicy();
});
after(async () => {
  await browser?.close();
  for (const server of servers) {
    server.closeAllConnections();
    server.close();
  }
  rmSync(scratch, {recursive: true, force: true});
});

async function serve(folder, headers = {}) {
  const served = await serveFolder(folder, 0, {headers});
  servers.push(served.server);
  return served.address;
}

// The site's page and the single file, each from its own host.
const forms = {
  site: async (headers) => serve(site, headers),
  'single file': async (headers) => `${await serve(build, headers)}ormelin.html`,
};

// Whether the browser holds the driver's own helpers to the page's policy, which then refuses them
// (Firefox 140 does: "call to Function() blocked by CSP"): there a notice under a policy that forbids
// scripts cannot be read by the test, only in the other browsers and releases.
async function driverRefusedByPolicy() {
  const page = await browser.newPage();
  try {
    await page.goto(await forms.site({'Content-Security-Policy': policies.strict}));
    await page.waitForFunction(() => true, {timeout: 10000});
    return false;
  } catch (error) {
    if (/blocked by CSP/.test(error?.message)) return true;
    throw error;
  } finally {
    await page.close();
  }
}

// The notice as the user sees it: whether it is shown, the case whose words are shown, its text and
// the addresses it names.
const notice = (frame) =>
  frame.evaluate(() => {
    const box = document.getElementById('CannotStart');
    const cases = [...box.querySelectorAll('[data-case]')].filter((part) => !part.hidden);
    const edge = box.getBoundingClientRect();
    // Seen, not only there: over whatever else stands where it does.
    const top = document.elementFromPoint(edge.left + edge.width / 2, edge.top + Math.min(edge.height / 2, 20));
    return {
      shown: !box.hidden && edge.height > 0 && box.contains(top),
      cases: cases.map((part) => part.dataset.case),
      text: box.innerText,
      links: cases.flatMap((part) => [...part.querySelectorAll('a.address')].map((a) => [a.href, a.textContent])),
    };
  });

// The page works: Start is enabled, no notice stands, and Start draws the defaults as the renderer.
async function works(frame, what) {
  await frame.waitForSelector('#Button1:not([disabled])', {timeout: 30000});
  assert.equal((await notice(frame)).shown, false, `${what}: a notice stands on a page that works`);
  await frame.click('#Button1');
  await frame.waitForSelector('#Image[aria-busy="false"]');
  const expected = await rendered({});
  const pixels = await canvasPixels(frame);
  assert.ok(pixels.equals(expected.pixels), `${what}: ${differences(pixels, expected.pixels)}`);
}

// What of the notice runs out of its box (a long address, what the browser said), or makes the box or
// the page scroll sideways.
const outsideItsBox = (frame) =>
  frame.evaluate(() => {
    const box = document.getElementById('CannotStart');
    const edge = box.getBoundingClientRect();
    return [...box.querySelectorAll('*')]
      .filter((element) =>
        [...element.getClientRects()].some((r) => r.left < edge.left - 0.5 || r.right > edge.right + 0.5),
      )
      .map((element) => element.outerHTML.slice(0, 80))
      .concat(box.scrollWidth > box.clientWidth ? ['the box scrolls sideways'] : [])
      .concat(document.documentElement.scrollWidth > innerWidth ? ['the page scrolls sideways'] : []);
  });

// The page cannot start: the notice stands with the words of CASE alone, Start stays disabled, and
// it names nothing that is not handed out, all of it inside its box, axe-core finding nothing.
async function says(frame, what, shownCase) {
  await frame.waitForFunction(() => document.readyState === 'complete');
  const seen = await notice(frame);
  assert.equal(seen.shown, true, `${what}: no notice`);
  assert.deepEqual(seen.cases, [shownCase], what);
  assert.doesNotMatch(seen.text, /serve-web/, what);
  assert.equal(await frame.evaluate(() => document.getElementById('Button1').disabled), true, what);
  assert.deepEqual(await outsideItsBox(frame), [], what);
  assert.deepEqual(await axeViolations(frame), [], what);
  return seen;
}

test("in a learning platform's frame the page works, or says how to embed it", async (t) => {
  // The frame's sandbox, the form of the page, and what follows: without allow-same-origin the site
  // cannot load its parts, while the single file has them all within itself.
  const cases = [
    {sandbox: 'allow-scripts', form: 'site', expect: 'frame'},
    // A host that lets any page load its files (GitHub Pages does): the modules load, the worker not.
    {sandbox: 'allow-scripts', form: 'site', headers: {'Access-Control-Allow-Origin': '*'}, expect: 'frame'},
    {sandbox: 'allow-scripts', form: 'single file', expect: 'works'},
    {sandbox: 'allow-scripts allow-same-origin', form: 'site', expect: 'works'},
    {sandbox: null, form: 'site', expect: 'works'},
  ];
  const host = join(scratch, 'host');
  mkdirSync(host, {recursive: true});
  for (const [n, {sandbox, form, headers = {}, expect}] of cases.entries()) {
    const what =
      `${form} in a frame ${sandbox === null ? 'without a sandbox' : `with sandbox="${sandbox}"`}` +
      Object.entries(headers).map(([name, value]) => `, served with ${name}: ${value}`);
    await t.test(what, async () => {
      const src = await forms[form](headers);
      // The platform's page, on a host of its own, with the snippet the README gives.
      const sandboxed = sandbox === null ? '' : ` sandbox="${sandbox}"`;
      writeFileSync(
        join(host, `lesson-${n}.html`),
        `<!doctype html><title>Lesson</title><h1>The colour cube</h1>\n` +
          `<iframe src="${src}" title="Ormelin" width="1000" height="700" style="border: 0"` +
          ` allow="fullscreen; clipboard-write"${sandboxed}></iframe>\n`,
      );
      const page = await browser.newPage();
      await page.setViewport({width: 1100, height: 800});
      await page.goto(`${await serve(host)}lesson-${n}.html`);
      const frame = await (await page.waitForSelector('iframe')).contentFrame();
      await frame.waitForSelector('#Button1');
      if (expect === 'works') await works(frame, what);
      else {
        const {links} = await says(frame, what, expect);
        // The page's own address, to open in a tab of its own.
        assert.deepEqual(links, [[src, src]], what);
      }
      await page.close();
    });
  }
});

test('under a Content-Security-Policy the page works, or says which policy it needs', async (t) => {
  for (const form of Object.keys(forms)) {
    for (const [name, policy] of Object.entries(policies)) {
      const what = `${form} under ${policy}`;
      const skip =
        name !== 'asked' && driverUnderPolicy && "this browser refuses the test's own scripts under the policy";
      await t.test(what, {skip}, async () => {
        const page = await browser.newPage();
        await page.setViewport({width: 1280, height: 800});
        await page.goto(await forms[form]({'Content-Security-Policy': policy}));
        if (name === 'asked') await works(page, what);
        else {
          const {text} = await says(page, what, 'policy');
          // What to ask for is the policy under which it works.
          for (const directive of policies.asked.split('; ').slice(1)) assert.ok(text.includes(directive), directive);
        }
        await page.close();
      });
    }
  }
});

test('a site whose modules do not all load says to reload it', async () => {
  // A host that lost one file, or a network that broke off.
  const broken = join(scratch, 'broken');
  cpSync(site, broken, {recursive: true});
  rmSync(join(broken, 'sliders.js'));
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  await page.goto(await serve(broken));
  const {text} = await says(page, 'a module missing', 'load');
  assert.match(text, /Reload the page/);
  await page.close();
});

test('the zip holds the single file beside the folder; the folder opened from disk works or leads to it', async () => {
  const [zip] = readdirSync(build).filter((name) => /^ormelin-site-.*\.zip$/.test(name));
  assert.ok(zip, `no zip in ${build}`);
  // Unpacked as a teacher does, deep in a folder with a long name: the address the notice names is long.
  const unpacked = join(scratch, 'Kurse', 'Physik und Farbenlehre, Jahrgangsstufe 9 (Schuljahr 2026-27)', 'Unterlagen');
  mkdirSync(unpacked, {recursive: true});
  execFileSync('python3', ['-m', 'zipfile', '-e', join(build, zip), unpacked]);
  assert.deepEqual(readdirSync(unpacked).sort(), ['ormelin', 'ormelin.html']);
  const index = pathToFileURL(join(unpacked, 'ormelin', 'index.html')).href;

  // The desktop's arrangement, where the notice stands in a box of its own width, and a phone's.
  for (const viewport of [
    {width: 1280, height: 800},
    {width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  ]) {
    const what = `the folder at ${viewport.width} x ${viewport.height}`;
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(index);
    await page.waitForFunction(() => document.readyState === 'complete');
    await page.waitForFunction(
      () => !document.getElementById('Button1').disabled || !document.getElementById('CannotStart').hidden,
      {timeout: 30000},
    );
    if (!(await notice(page)).shown) {
      await works(page, what);
      await page.close();
      continue;
    }
    const {links} = await says(page, what, 'folder');
    const file = pathToFileURL(join(unpacked, 'ormelin.html')).href;
    assert.equal(links.length, 1, what);
    assert.equal(links[0][0], file, what);
    assert.equal(links[0][1], decodeURIComponent(file), `${what}: the address as a person reads it`);
    assert.ok(existsSync(fileURLToPath(links[0][0])), what);
    // The file it names is the whole program.
    await Promise.all([page.waitForNavigation(), page.click('#CannotStart a.address')]);
    assert.equal(page.url(), file);
    await works(page, `${what}, then ormelin.html`);
    await page.close();
  }
});
