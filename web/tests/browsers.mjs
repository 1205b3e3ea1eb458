// The browsers the tests and the benchmark drive: Debian's Chromium over the DevTools protocol and
// Firefox ESR over WebDriver BiDi, both headless, both through puppeteer-core. The programs are found
// on PATH, or where ORMELIN_CHROMIUM and ORMELIN_FIREFOX say.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';

function onPath(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

export function browserPath(kind) {
  if (kind === 'chromium') return process.env.ORMELIN_CHROMIUM || onPath(['chromium', 'chromium-browser']);
  if (kind === 'firefox') return process.env.ORMELIN_FIREFOX || onPath(['firefox-esr', 'firefox']);
  throw new Error(`no such browser: ${kind}`);
}

// A fresh profile each time, removed when the browser closes.
export async function launch(kind) {
  const executablePath = browserPath(kind);
  if (!executablePath) throw new Error(`${kind} is not installed`);
  const profile = mkdtempSync(join(tmpdir(), `ormelin-${kind}-`));
  let browser;
  if (kind === 'chromium') {
    // This machine's network is closed: no background connections. Chromium refuses to run as root
    // inside its sandbox, so only root goes without it.
    const args = [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-dev-shm-usage',
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({browser: 'chrome', executablePath, headless: true, userDataDir: profile, args});
  } else {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath,
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: {'browser.shell.checkDefaultBrowser': false},
    });
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}
