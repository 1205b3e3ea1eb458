// The browser edition's speed: one default drawing (texts 30, 20, 128, red) in WebAssembly under node
// against the two native builds of the same digest tool, then the page itself in Chromium and Firefox:
// the messages the warm-up sends the page, load to ready, and twenty Starts, the first included.
// Prints tables; the targets stand beside the figures and are never enforced.
//   node bench/web/bench-web.mjs [SITE [WEB_TOOLS [BUILD]]]
// SITE is build-web/site, WEB_TOOLS build-web/tools (draw-digest.js), BUILD the native build (its
// tests/draw-digest-software and tests/draw-digest); each may also come from ORMELIN_SITE,
// ORMELIN_WEB_TOOLS and ORMELIN_BUILD, and defaults to the folder of that name in the repository.
// The browsers are web/tests' own: this file imports browsers.mjs by its path, which finds
// puppeteer-core in web/tests/node_modules (npm ci there first), so it runs from any directory.
// ORMELIN_BENCH_BROWSERS=chromium,firefox,webkit chooses the browsers; a missing program is left out.
// WebKit is WebKitGTK's MiniBrowser through its WebDriver (webkit.mjs); WebDriver cannot run a script
// before the page's own, so there the messages are not counted and ready is the page's 'ready' mark.
// ORMELIN_BENCH_PARTS=node,page chooses the parts; ORMELIN_BENCH_VERBOSE=1 prints each load's figures,
// the time of each Start and, in brackets, the engine's part of it in the worker.
// The Explore section's sliders and player have their own benchmark, bench-explore.mjs.
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import {resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {browserPath, launch} from '../../web/tests/browsers.mjs';
import {serve} from '../../web/tests/serve.mjs';
import {launchWebKit, webKitInstalled} from './webkit.mjs';

const repository = fileURLToPath(new URL('../..', import.meta.url));
const [site, webTools, build] = [
  ['ORMELIN_SITE', 'build-web/site'],
  ['ORMELIN_WEB_TOOLS', 'build-web/tools'],
  ['ORMELIN_BUILD', 'build'],
].map(([name, fallback], i) => resolve(process.argv[2 + i] || process.env[name] || resolve(repository, fallback)));
const kinds = (process.env.ORMELIN_BENCH_BROWSERS || 'chromium,firefox,webkit').split(',').filter(Boolean);
const parts = (process.env.ORMELIN_BENCH_PARTS || 'node,page').split(',');

const defaults = '30\t20\t128\tred\n';
const drawings = 40; // lines in the long run; the short one has one
const rounds = 3; // of each run, the fastest counts
const loads = 3; // fresh page loads per browser
const starts = 20; // Starts in each load, one after another, the first included

// The p-th percentile by nearest rank: of 20 Starts, the 95th is the second slowest.
const percentile = (values, p) =>
  [...values].sort((a, b) => a - b)[Math.max(0, Math.ceil((p / 100) * values.length) - 1)];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (value, digits = 1) => (Number.isFinite(value) ? value.toFixed(digits) : '-');

// Wall time in ms of one run of a digest tool over `count` default lines, and what it printed.
function run([program, ...args], count) {
  return new Promise((done, fail) => {
    const begun = process.hrtime.bigint();
    const child = spawn(program, args, {stdio: ['pipe', 'pipe', 'inherit']});
    let out = '';
    child.stdout.setEncoding('utf8').on('data', (chunk) => {
      out += chunk;
    });
    child.on('error', fail);
    child.on('close', (code) => {
      const ms = Number(process.hrtime.bigint() - begun) / 1e6;
      if (code !== 0) return fail(new Error(`${program} exited with ${code}`));
      done({ms, lines: out.split('\n').filter(Boolean)});
    });
    child.stdin.end(defaults.repeat(count));
  });
}

// The time of one drawing: the long run less the short one spreads start-up (node, the module's
// compilation) out of the figure. The tools take turns, so all of them see the machine alike.
async function perDrawing(tools) {
  const best = tools.map(() => ({one: Infinity, many: Infinity}));
  const pictures = new Set();
  for (let round = 0; round < rounds; ++round) {
    for (const [i, tool] of tools.entries()) {
      const one = await run(tool.command, 1),
        many = await run(tool.command, drawings);
      best[i].one = Math.min(best[i].one, one.ms);
      best[i].many = Math.min(best[i].many, many.ms);
      for (const line of [...one.lines, ...many.lines]) pictures.add(line);
    }
  }
  // Timing a drawing that came out differently would compare different work.
  if (pictures.size !== 1) throw new Error(`the tools' drawings differ:\n${[...pictures].join('\n')}`);
  return best.map(({one, many}) => (many - one) / (drawings - 1));
}

// In the page from its first script on: when Start became enabled, each click on it and each end of
// a drawing, in performance.now()'s time, whose origin is the navigation's start; and the messages the
// worker posts to the page before it is ready (the warm-up's), with the bytes of pixels they carry.
function probe() {
  const bench = (window.ormelinBench = {
    ready: null,
    clicks: [],
    ends: [],
    waiting: [],
    warm: {messages: 0, bytes: 0, drawings: []},
    engine: [],
  });
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      let ready = false;
      this.addEventListener('message', ({data}) => {
        if (data?.type === 'done') bench.engine.push(data.drawing); // the worker's time in the engine
        if (ready) return;
        if (data?.type === 'ready') {
          ready = true;
          bench.warm.drawings = data.warmUp || []; // the worker's own times of its warm-up drawings
        } else {
          ++bench.warm.messages;
          bench.warm.bytes += data?.pixels?.byteLength ?? 0;
        }
      });
    }
  };
  addEventListener(
    'click',
    (event) => {
      if (event.target instanceof Element && event.target.id === 'Button1') bench.clicks.push(performance.now());
    },
    {capture: true},
  );
  new MutationObserver((records) => {
    const now = performance.now();
    for (const {target, attributeName} of records) {
      if (attributeName === 'data-engine' && target.dataset.engine === 'ready' && bench.ready === null)
        bench.ready = now;
      if (target.id === 'Image' && attributeName === 'aria-busy' && target.getAttribute('aria-busy') === 'false')
        bench.ends.push(now);
    }
    bench.waiting = bench.waiting.filter((check) => !check());
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ['data-engine', 'aria-busy']});
  // Resolves once `count` drawings have ended.
  bench.ended = (count) =>
    new Promise((done) => {
      const check = () => bench.ends.length >= count && (done(), true);
      if (!check()) bench.waiting.push(check);
    });
}

// One fresh load: the probe's figures and the time of each Start, click to the end of its drawing.
async function pageLoad(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(probe);
    await page.goto(address);
    // The engine ready with no time recorded means the probe missed it: say so rather than wait.
    await page.waitForFunction(
      () => window.ormelinBench.ready !== null || document.documentElement.dataset.engine === 'ready',
      {timeout: 60000},
    );
    if (await page.evaluate(() => window.ormelinBench.ready === null)) throw new Error('the probe missed ready');
    for (let n = 1; n <= starts; ++n) {
      await page.click('#Button1');
      await page.evaluate((count) => window.ormelinBench.ended(count), n);
    }
    const {ready, clicks, ends, warm, engine, error} = await page.evaluate(() => {
      const bench = window.ormelinBench;
      return {
        ready: bench.ready,
        clicks: bench.clicks,
        ends: bench.ends,
        warm: bench.warm,
        engine: bench.engine,
        error: document.getElementById('ErrorBox').open,
      };
    });
    if (error || clicks.length !== starts) throw new Error('a Start did not draw');
    return {ready, warm, engine, starts: clicks.map((click, i) => ends[i] - click)};
  } finally {
    await context.close();
  }
}

// One fresh load in WebKit, as pageLoad's in the others: the clicks are WebDriver's own, timed in the
// page by the same capture listener and observer.
async function webKitLoad(webkit, address) {
  await webkit.session('POST', '/url', {url: 'about:blank'});
  await webkit.session('POST', '/timeouts', {script: 60000});
  await webkit.session('POST', '/url', {url: address});
  const ready = await webkit.waitFor(`const done = arguments[arguments.length - 1];
    const check = () => {
      const [mark] = performance.getEntriesByName('ready');
      return mark ? (done(mark.startTime), true) : false;
    };
    if (!check()) new MutationObserver((records, observer) => check() && observer.disconnect())
      .observe(document.getElementById('Button1'), {attributes: true});`);
  await webkit.script(`(${probe})()`);
  const {ELEMENT: _, ...found} = await webkit.session('POST', '/element', {using: 'css selector', value: '#Button1'});
  const button = Object.values(found)[0];
  for (let n = 1; n <= starts; ++n) {
    await webkit.session('POST', `/element/${button}/click`, {});
    await webkit.waitFor(
      'const done = arguments[1]; window.ormelinBench.ended(arguments[0]).then(() => done(true));',
      n,
    );
  }
  const {clicks, ends, engine, error} = await webkit.script(`const {clicks, ends, engine} = window.ormelinBench;
    return {clicks, ends, engine, error: document.getElementById('ErrorBox').open};`);
  if (error || clicks.length !== starts) throw new Error('a Start did not draw');
  return {
    ready,
    warm: {messages: NaN, bytes: NaN, drawings: []},
    engine,
    starts: clicks.map((click, i) => ends[i] - click),
  };
}

if (parts.includes('node')) {
  const tools = [
    {
      name: 'WebAssembly (draw-digest.js)',
      command: [process.execPath, '--no-experimental-fetch', resolve(webTools, 'draw-digest.js')],
    },
    {name: 'native, software format', command: [resolve(build, 'tests/draw-digest-software')]},
    {name: 'native, x87 unit', command: [resolve(build, 'tests/draw-digest')]},
  ].filter(({command}) => existsSync(command.at(-1)));
  for (const needed of [resolve(webTools, 'draw-digest.js'), resolve(site, 'index.html')])
    if (!existsSync(needed)) throw new Error(`${needed} is missing: build the browser edition first`);
  const times = await perDrawing(tools);
  const time = (name) => times[tools.findIndex((tool) => tool.name.startsWith(name))];

  console.log('One default drawing (30, 20, 128, red), under node');
  console.log(`  ${'tool'.padEnd(30)}${'ms'.padStart(8)}   target`);
  for (const [i, {name}] of tools.entries()) console.log(`  ${name.padEnd(30)}${fixed(times[i]).padStart(8)}`);
  const ratio = time('WebAssembly') / time('native, software');
  console.log(`  ${'WebAssembly / software'.padEnd(30)}${fixed(ratio, 2).padStart(8)}   <= 3`);
}

if (parts.includes('page')) {
  const {server, address} = await serve(site);
  try {
    console.log(`\nThe page, ${loads} fresh loads of ${starts} Starts each (ms; a Start is click to aria-busy false)`);
    console.log('  messages: the most that the page had from the worker before ready, and the pixels they carried;');
    console.log('  warm-up: its drawings and their time in the worker (median); ready: navigation to the engine ready');
    console.log('  (median, slowest); Starts: the first (median), p50 and p95 of each load (median, slowest p95)');
    console.log(
      `  ${'browser'.padEnd(10)}${'messages'.padStart(14)}${'warm-up'.padStart(12)}${'ready'.padStart(12)}` +
        `${'first'.padStart(8)}${'p50'.padStart(8)}${'p95'.padStart(14)}`,
    );
    console.log(
      `  ${'target'.padEnd(10)}${'a few'.padStart(14)}${''.padStart(12)}${'<= 1000'.padStart(12)}` +
        `${''.padStart(8)}${''.padStart(8)}${'<= 100'.padStart(14)}`,
    );
    for (const kind of kinds) {
      const webkit = kind === 'webkit';
      if (webkit ? !webKitInstalled() : !browserPath(kind)) {
        console.log(`  ${kind.padEnd(10)}not installed`);
        continue;
      }
      const browser = webkit ? await launchWebKit() : await launch(kind);
      try {
        const results = [];
        for (let load = 0; load < loads; ++load) results.push(await (webkit ? webKitLoad : pageLoad)(browser, address));
        if (process.env.ORMELIN_BENCH_VERBOSE) {
          for (const {ready, warm, engine, starts: times} of results) {
            console.log(
              `    ready ${fixed(ready, 0)}, warm-up ${warm.drawings.map((time) => fixed(time)).join(' ') || '-'}`,
            );
            console.log(`    Starts ${times.map((time, i) => `${fixed(time)} (${fixed(engine[i])})`).join(' ')}`);
          }
        }
        const m = (key) => median(results.map(key));
        const most = (key) => Math.max(...results.map(key));
        const messages = webkit ? '-' : `${most((r) => r.warm.messages)}, ${fixed(most((r) => r.warm.bytes) / 1e6)} MB`;
        const total = (r) => r.warm.drawings.reduce((sum, time) => sum + time, 0);
        const warm = webkit ? '-' : `${m((r) => r.warm.drawings.length)} in ${fixed(m(total), 0)}`;
        const ready = `${fixed(
          m((r) => r.ready),
          0,
        )}, ${fixed(
          most((r) => r.ready),
          0,
        )}`;
        const p95 = `${fixed(m((r) => percentile(r.starts, 95)))}, ${fixed(most((r) => percentile(r.starts, 95)))}`;
        console.log(
          `  ${kind.padEnd(10)}${messages.padStart(14)}${warm.padStart(12)}${ready.padStart(12)}` +
            `${fixed(m((r) => r.starts[0])).padStart(8)}${fixed(m((r) => percentile(r.starts, 50))).padStart(8)}` +
            `${p95.padStart(14)}`,
        );
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.close();
  }
}
