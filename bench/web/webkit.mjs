// WebKit for the page's benchmarks: WebKitGTK's MiniBrowser through its WebDriver (WebKitWebDriver),
// under an Xvfb of its own when no DISPLAY is set, as web/tests/webdriver_test.py drives it; WebDriver's
// HTTP protocol, as little of it as bench-web.mjs and bench-explore.mjs need.
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export const onPath = (name) => {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
  } catch {
    return null;
  }
};

const freePort = () =>
  new Promise((done) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => done(port));
    });
  });

// An X server of our own, which picks a free display and writes its number once it accepts clients.
function startXvfb() {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let number = '';
    xvfb.on('error', fail);
    xvfb.stdio[3].setEncoding('utf8').on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) done({display: `:${number.trim()}`, stop: () => xvfb.kill()});
    });
  });
}

export async function launchWebKit() {
  const profile = mkdtempSync(join(tmpdir(), 'ormelin-webkit-'));
  const env = {...process.env};
  for (const name of ['XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME', 'XDG_STATE_HOME'])
    env[name] = join(profile, name.toLowerCase());
  const xvfb = env.DISPLAY ? null : await startXvfb();
  if (xvfb) env.DISPLAY = xvfb.display;
  const port = await freePort();
  const service = spawn(onPath('WebKitWebDriver'), ['--host=127.0.0.1', `--port=${port}`], {env, stdio: 'ignore'});
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method,
      headers: {'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const {value} = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value?.message ?? response.status}`);
    return value;
  };
  for (let tries = 0; ; ++tries) {
    try {
      await call('GET', '/status');
      break;
    } catch (error) {
      if (tries > 300) throw error;
      await new Promise((done) => setTimeout(done, 50));
    }
  }
  const {sessionId, capabilities} = await call('POST', '/session', {
    capabilities: {alwaysMatch: {browserName: 'MiniBrowser'}},
  });
  const session = (method, path, body) => call(method, `/session/${sessionId}${path}`, body);
  return {
    version: `${capabilities?.browserName} ${capabilities?.browserVersion}`,
    session,
    script: (source, ...args) => session('POST', '/execute/sync', {script: source, args}),
    waitFor: (source, ...args) => session('POST', '/execute/async', {script: source, args}),
    async close() {
      await call('DELETE', `/session/${sessionId}`).catch(() => {});
      service.kill();
      xvfb?.stop();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Whether launchWebKit can run here.
export const webKitInstalled = () => Boolean(onPath('WebKitWebDriver') && (process.env.DISPLAY || onPath('Xvfb')));
