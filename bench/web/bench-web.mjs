// The browser edition's speed: one default drawing (texts 30, 20, 128, red) in WebAssembly under node
// against the two native builds of the same digest tool, then the page itself in Chromium and Firefox:
// load to ready, and the first and the fifth Start. Prints a table; the targets stand beside the
// figures and are never enforced.
//   node bench/web/bench-web.mjs [SITE [WEB_TOOLS [BUILD]]]
// SITE is build-web/site, WEB_TOOLS build-web/tools (draw-digest.js), BUILD the native build (its
// tests/draw-digest-software and tests/draw-digest); each may also come from ORMELIN_SITE,
// ORMELIN_WEB_TOOLS and ORMELIN_BUILD, and defaults to the folder of that name in the repository.
// The browsers are web/tests' own: this file imports browsers.mjs by its path, which finds
// puppeteer-core in web/tests/node_modules (npm ci there first), so it runs from any directory.
// ORMELIN_BENCH_BROWSERS=chromium,firefox chooses the browsers; a missing program is left out.
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import {resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {browserPath, launch} from '../../web/tests/browsers.mjs';
import {serve} from '../../web/tests/serve.mjs';

const repository = fileURLToPath(new URL('../..', import.meta.url));
const [site, webTools, build] = [['ORMELIN_SITE', 'build-web/site'], ['ORMELIN_WEB_TOOLS', 'build-web/tools'],
                                 ['ORMELIN_BUILD', 'build']]
  .map(([name, fallback], i) => resolve(process.argv[2 + i] || process.env[name] || resolve(repository, fallback)));
const kinds = (process.env.ORMELIN_BENCH_BROWSERS || 'chromium,firefox').split(',').filter(Boolean);

const defaults = '30\t20\t128\tred\n';
const drawings = 40;      // lines in the long run; the short one has one
const rounds = 3;         // of each run, the fastest counts
const loads = 3;          // fresh page loads per browser
const starts = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (value, digits = 1) => (Number.isFinite(value) ? value.toFixed(digits) : '-');

// Wall time in ms of one run of a digest tool over `count` default lines, and what it printed.
function run([program, ...args], count) {
  return new Promise((done, fail) => {
    const begun = process.hrtime.bigint();
    const child = spawn(program, args, {stdio: ['pipe', 'pipe', 'inherit']});
    let out = '';
    child.stdout.setEncoding('utf8').on('data', (chunk) => { out += chunk; });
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
      const one = await run(tool.command, 1), many = await run(tool.command, drawings);
      best[i].one = Math.min(best[i].one, one.ms);
      best[i].many = Math.min(best[i].many, many.ms);
      for (const line of [...one.lines, ...many.lines]) pictures.add(line);
    }
  }
  // Timing a drawing that came out differently would compare different work.
  if (pictures.size !== 1) throw new Error(`the tools' drawings differ:\n${[...pictures].join('\n')}`);
  return best.map(({one, many}) => (many - one) / (drawings - 1));
}

// In the page from its first script on: when Start became enabled, and each click on it and each
// end of a drawing, in performance.now()'s time, whose origin is the navigation's start.
function probe() {
  const bench = window.ormelinBench = {ready: null, clicks: [], ends: [], waiting: []};
  addEventListener('click', (event) => {
    if (event.target instanceof Element && event.target.id === 'Button1') bench.clicks.push(performance.now());
  }, {capture: true});
  new MutationObserver((records) => {
    const now = performance.now();
    for (const {target, attributeName} of records) {
      if (target.id === 'Button1' && attributeName === 'disabled' && !target.disabled && bench.ready === null)
        bench.ready = now;
      if (target.id === 'Image' && attributeName === 'aria-busy' && target.getAttribute('aria-busy') === 'false')
        bench.ends.push(now);
    }
    bench.waiting = bench.waiting.filter((check) => !check());
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ['disabled', 'aria-busy']});
  // Resolves once `count` drawings have ended.
  bench.ended = (count) => new Promise((done) => {
    const check = () => bench.ends.length >= count && (done(), true);
    if (!check()) bench.waiting.push(check);
  });
}

async function pageLoad(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(probe);
    await page.goto(address);
    // Start enabled with no time recorded means the probe missed it: say so rather than wait.
    await page.waitForFunction(() => window.ormelinBench.ready !== null || !document.getElementById('Button1').disabled,
                               {timeout: 60000});
    if (await page.evaluate(() => window.ormelinBench.ready === null)) throw new Error('the probe missed ready');
    for (let n = 1; n <= starts; ++n) {
      await page.click('#Button1');
      await page.evaluate((count) => window.ormelinBench.ended(count), n);
    }
    const {ready, clicks, ends, error} = await page.evaluate(() => {
      const {ready, clicks, ends} = window.ormelinBench;
      return {ready, clicks, ends, error: document.getElementById('ErrorBox').open};
    });
    if (error || clicks.length !== starts) throw new Error('a Start did not draw');
    return {ready, first: ends[0] - clicks[0], fifth: ends[starts - 1] - clicks[starts - 1]};
  } finally {
    await context.close();
  }
}

const tools = [
  {name: 'WebAssembly (draw-digest.js)',
   command: [process.execPath, '--no-experimental-fetch', resolve(webTools, 'draw-digest.js')]},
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

const {server, address} = await serve(site);
try {
  console.log(`\nThe page, median of ${loads} fresh loads (ms; Start is click to aria-busy false)`);
  console.log(`  ${'browser'.padEnd(10)}${'ready'.padStart(8)}${'first'.padStart(8)}${'fifth'.padStart(8)}` +
              `${'first/fifth'.padStart(13)}   target`);
  for (const kind of kinds) {
    if (!browserPath(kind)) {
      console.log(`  ${kind.padEnd(10)}not installed`);
      continue;
    }
    const browser = await launch(kind);
    try {
      const results = [];
      for (let load = 0; load < loads; ++load) results.push(await pageLoad(browser, address));
      const m = (key) => median(results.map(key));
      console.log(`  ${kind.padEnd(10)}${fixed(m((r) => r.ready)).padStart(8)}${fixed(m((r) => r.first)).padStart(8)}` +
                  `${fixed(m((r) => r.fifth)).padStart(8)}${fixed(m((r) => r.first / r.fifth), 2).padStart(13)}   <= 1.5`);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}
