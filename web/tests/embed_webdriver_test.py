#!/usr/bin/python3
"""The page where it is embedded or handed out, in WebKit through WebDriver, as embed.test.mjs holds
it in Chromium and Firefox: in a learning platform's sandboxed frame, served under a
Content-Security-Policy, and as the zip's folder opened from disk, it works, or its notice says what
is wrong and what to do in the words of that case. The helpers are webdriver_test.py's: Debian's
python3-selenium with WebKitWebDriver under Xvfb.

  /usr/bin/python3 embed_webdriver_test.py --build build-web

Exit status 0 when all pass, 1 when any fails, 77 (skipped) when WebKitWebDriver is not installed.
"""
import argparse
import functools
import glob
import http.server
import os
import pathlib
import shutil
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import zipfile

import webdriver_test as helpers

# The strict policy many hosts send, and the one the notice and the README ask for.
STRICT = "default-src 'self'"
ASKED = ("default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; worker-src 'self' blob:; "
         "style-src 'self' 'unsafe-inline'")

build = scratch = driver = None
servers = []

# The notice as the user sees it: shown, the case whose words are shown, its text, the addresses it names.
NOTICE = '''
const box = document.getElementById('CannotStart');
const edge = box.getBoundingClientRect();
const top = document.elementFromPoint(edge.left + edge.width / 2, edge.top + Math.min(edge.height / 2, 20));
const cases = [...box.querySelectorAll('[data-case]')].filter((part) => !part.hidden);
return {
  shown: !box.hidden && edge.height > 0 && box.contains(top),
  cases: cases.map((part) => part.dataset.case),
  text: box.innerText,
  links: cases.flatMap((part) => [...part.querySelectorAll('a.address')].map((a) => [a.href, a.textContent])),
};
'''

# What of the notice runs out of its box (a long address, what the browser said), or scrolls sideways.
OUTSIDE = '''
const box = document.getElementById('CannotStart'), edge = box.getBoundingClientRect();
return [...box.querySelectorAll('*')]
  .filter((element) => [...element.getClientRects()].some((r) => r.left < edge.left - 0.5 || r.right > edge.right + 0.5))
  .map((element) => element.outerHTML.slice(0, 80))
  .concat(box.scrollWidth > box.clientWidth ? ['the box scrolls sideways'] : [])
  .concat(document.documentElement.scrollWidth > innerWidth ? ['the page scrolls sideways'] : []);
'''


def serve(folder, headers=None):
    """FOLDER on a host of its own, with HEADERS on every answer."""
    class Handler(helpers.Handler):
        def end_headers(self):
            for name, value in (headers or {}).items():
                self.send_header(name, value)
            super().end_headers()

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    servers.append(server)
    return f'http://127.0.0.1:{server.server_address[1]}/'


def form_address(form, headers=None):
    """The site's page or the single file, each from a host of its own."""
    return serve(os.path.join(build, 'site'), headers) if form == 'site' else serve(build, headers) + 'ormelin.html'


class EmbedTest(helpers.Driving, unittest.TestCase):
    def tearDown(self):
        driver.switch_to.default_content()

    def works(self, what):
        """Start enabled, which the worker allows only once the engine has loaded and drawn its warm-up
        pictures, and no notice standing. What the setting decides is whether the engine can run at
        all; WebKit's drawings are held to the renderer's by the page's and the single file's own tests
        (here, under load, WebKitGTK's page crashed once in a Start's drawing, as it does now and then)."""
        self.wait_for(f'{what}: Start to be enabled', "return !document.getElementById('Button1').disabled", 30)
        self.assertFalse(driver.execute_script(NOTICE)['shown'], f'{what}: a notice stands on a page that works')

    def says(self, what, case):
        """The notice stands with the words of CASE alone, Start stays disabled, nothing that is not
        handed out is named, and all of it is inside its box."""
        self.wait_for(f'{what}: the page to be read', "return document.readyState === 'complete'", 30)
        seen = driver.execute_script(NOTICE)
        self.assertTrue(seen['shown'], f'{what}: no notice')
        self.assertEqual(seen['cases'], [case], what)
        self.assertNotIn('serve-web', seen['text'], what)
        self.assertTrue(self.js("document.getElementById('Button1').disabled"), what)
        self.assertEqual(driver.execute_script(OUTSIDE), [], f'{what}: out of the notice\'s box')
        return seen

    def test_in_a_learning_platforms_frame_the_page_works_or_says_how_to_embed_it(self):
        host = os.path.join(scratch, 'host')
        os.makedirs(host, exist_ok=True)
        # The frame's sandbox, the form of the page, the host's headers, and what follows: without
        # allow-same-origin the site cannot load its parts (its modules, or, from a host that lets any
        # page load its files, its worker), while the single file has them all within itself.
        for n, (sandbox, form, headers, expect) in enumerate([
            ('allow-scripts', 'site', {}, 'frame'),
            ('allow-scripts', 'site', {'Access-Control-Allow-Origin': '*'}, 'frame'),
            ('allow-scripts', 'single file', {}, 'works'),
            ('allow-scripts allow-same-origin', 'site', {}, 'works'),
        ]):
            what = f'{form} in a frame with sandbox="{sandbox}"' + ''.join(f', served with {k}: {v}'
                                                                          for k, v in headers.items())
            with self.subTest(what):
                src = form_address(form, headers)
                pathlib.Path(host, f'lesson-{n}.html').write_text(
                    '<!doctype html><title>Lesson</title><h1>The colour cube</h1>\n'
                    f'<iframe src="{src}" title="Ormelin" width="1000" height="700" style="border: 0" '
                    f'allow="fullscreen; clipboard-write" sandbox="{sandbox}"></iframe>\n')
                driver.get(f'{serve(host)}lesson-{n}.html')
                self.wait_for('the frame', "return document.querySelector('iframe') !== null", 30)
                driver.switch_to.frame(driver.find_element(helpers.By.TAG_NAME, 'iframe'))
                self.wait_for('the page in the frame', "return document.getElementById('Button1') !== null", 30)
                if expect == 'works':
                    self.works(what)
                else:
                    self.assertEqual(self.says(what, expect)['links'], [[src, src]], what)
                driver.switch_to.default_content()

    def test_under_a_content_security_policy_the_page_works_or_says_which_it_needs(self):
        for form in ('site', 'single file'):
            for policy in (STRICT, ASKED):
                what = f'{form} under {policy}'
                with self.subTest(what):
                    driver.get(form_address(form, {'Content-Security-Policy': policy}))
                    if policy == ASKED:
                        self.works(what)
                    else:
                        text = self.says(what, 'policy')['text']
                        for directive in ASKED.split('; ')[1:]:
                            self.assertIn(directive, text, what)

    def test_the_zips_folder_opened_from_disk_works_or_leads_to_the_single_file_beside_it(self):
        [archive] = glob.glob(os.path.join(build, 'ormelin-site-*.zip'))
        unpacked = os.path.join(scratch, 'Kurse', 'Physik und Farbenlehre, Jahrgangsstufe 9', 'Unterlagen')
        with zipfile.ZipFile(archive) as opened:
            opened.extractall(unpacked)
        self.assertEqual(sorted(os.listdir(unpacked)), ['ormelin', 'ormelin.html'])
        file = pathlib.Path(unpacked, 'ormelin.html').as_uri()
        driver.get(pathlib.Path(unpacked, 'ormelin', 'index.html').as_uri())
        self.wait_for('Start or the notice', "return !document.getElementById('Button1').disabled || "
                      "!document.getElementById('CannotStart').hidden", 30)
        if not driver.execute_script(NOTICE)['shown']:
            self.works('the folder')
            return
        links = self.says('the folder', 'folder')['links']
        self.assertEqual(links, [[file, urllib.parse.unquote(file)]])
        from selenium.common.exceptions import WebDriverException
        driver.find_element(helpers.By.CSS_SELECTOR, '#CannotStart a.address').click()
        # A script asked for while the page is replaced fails with the old page; the new one is waited for.
        end = time.monotonic() + 30
        while True:
            try:
                if driver.execute_script(f"return location.href === {file!r} && document.readyState !== 'loading'"):
                    break
            except WebDriverException:
                pass
            self.assertLess(time.monotonic(), end, 'ormelin.html did not open')
            time.sleep(0.05)
        self.works('ormelin.html, from the folder\'s notice')


def main():
    global build, scratch
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', required=True, help='the web build tree: site/, ormelin.html, the zip')
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    for path in (os.path.join(build, 'site', 'index.html'), os.path.join(build, 'ormelin.html')):
        if not os.path.isfile(path):
            parser.error(f'no such file: {path}')
    if not shutil.which('WebKitWebDriver'):
        print('SKIP: WebKitWebDriver is not installed (Debian package webkit2gtk-driver)')
        return helpers.SKIP
    scratch = tempfile.mkdtemp(prefix='ormelin-embed-')

    def started():
        global driver
        driver = helpers.driver

    try:
        return helpers.run_in_webkit(EmbedTest, started=started)
    finally:
        for server in servers:
            server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit('stopped')
