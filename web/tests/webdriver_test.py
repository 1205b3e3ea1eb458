#!/usr/bin/python3
"""The page in WebKit or Chromium through WebDriver, driven as a user drives it, as browser.test.mjs
drives Chromium and Firefox: keys typed into the edit boxes, clicks with the mouse, the picture read
back from the canvas and held byte for byte to ormelin-render's. Debian's python3-selenium with
WebKitWebDriver (under Xvfb) or ChromeDriver: nothing beyond Debian's packages.

  /usr/bin/python3 webdriver_test.py --browser webkit|chromium --site build-web/site --render build/ormelin-render

Exit status 0 when all pass, 1 when any fails, 77 (skipped) when the browser's driver is not installed.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import pathlib
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

HERE = pathlib.Path(__file__).resolve().parent
CASES = json.loads((HERE / 'cases.json').read_text())
HEADER = b'P6\n500 500\n255\n'
WHITE = b'\xff' * (500 * 500 * 3)
SKIP = 77

site = render = driver = address = None


class Handler(http.server.SimpleHTTPRequestHandler):
    # The engine is compiled with streaming instantiation, which refuses any other type for .wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm',
                      '.js': 'text/javascript', '.svg': 'image/svg+xml'}

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(directory):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f'http://127.0.0.1:{server.server_address[1]}/'


def start_xvfb():
    """An X server of our own; None when one is already given. Xvfb picks a free display itself and
    writes its number once it accepts connections: looking for a free number here and probing its
    socket could find another run's server, which that run ends under this one's browser."""
    if os.environ.get('DISPLAY'):
        return None
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write,))
    os.close(write)
    with os.fdopen(read) as number:
        display = number.readline().strip()
    if not display.isdigit():
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError('Xvfb did not start')
    os.environ['DISPLAY'] = f':{display}'
    return xvfb


def rendered(horizontal='30', vertical='20', coordinate='128', axis='red', **_):
    """ormelin-render's picture (RGB rows) and its message, for the same texts."""
    run = subprocess.run([render, '--horizontal', horizontal, '--vertical', vertical, '--coordinate', coordinate, '--axis', axis,
                          '-o', '-'], capture_output=True, check=False)
    if run.returncode not in (0, 1):
        raise RuntimeError(f'ormelin-render exited with {run.returncode}: {run.stderr.decode()}')
    assert run.stdout.startswith(HEADER), 'ormelin-render wrote no PPM'
    # A line names the parameters as read; the message follows when the drawing failed.
    lines = [line for line in run.stderr.decode().split('\n')
             if line and not re.fullmatch(r'horizontal .* axis \w+', line)]
    return run.stdout[len(HEADER):], '\n'.join(lines)


# The canvas as RGB rows in base64, or null when a pixel is not opaque.
CANVAS_PIXELS = '''
  const data = document.getElementById('Image').getContext('2d').getImageData(0, 0, 500, 500).data;
  const rgb = new Uint8Array(500 * 500 * 3);
  let opaque = true;
  for (let i = 0, j = 0; i < data.length; i += 4) {
    rgb[j++] = data[i]; rgb[j++] = data[i + 1]; rgb[j++] = data[i + 2];
    opaque = opaque && data[i + 3] === 255;
  }
  if (!opaque) return null;
  let binary = '';
  for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
  return btoa(binary);'''

# Notes every change of aria-busy, so that a wait sees the end of the drawing this Start began and
# not the idle state before the click reached the page. One observer for the page's life.
WATCH_BUSY = '''
  window.busyChanges = [];
  window.busyWatch = window.busyWatch || new MutationObserver((records) => {
    for (const r of records) window.busyChanges.push(r.target.getAttribute('aria-busy'));
  });
  busyWatch.observe(document.getElementById('Image'), {attributes: true, attributeFilter: ['aria-busy']});'''


# Catches the saved picture as it is handed to the browser's downloads: its name and its PNG in base64.
CATCH_SAVED = '''
  window.saved = null;
  HTMLAnchorElement.prototype.click = async function () {
    const bytes = new Uint8Array(await (await fetch(this.href)).arrayBuffer());
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    window.saved = {name: this.download, png: btoa(binary)};
  };'''

# Whether the page scrolls sideways, where the picture stands, and how many device pixels each
# raster pixel takes.
LAYOUT = '''
  const root = document.documentElement, picture = document.getElementById('Image').getBoundingClientRect();
  return {sideways: root.scrollWidth > root.clientWidth, left: picture.left, right: picture.right,
          height: picture.height, screen: [root.clientWidth, innerHeight],
          devicePixels: picture.width * devicePixelRatio / 500,
          arrangement: getComputedStyle(root).getPropertyValue('--arrangement').trim()};'''


def png_pixels(png):
    """RGB rows of an 8-bit RGB or RGBA PNG that is not interlaced."""
    assert png.startswith(b'\x89PNG\r\n\x1a\n'), 'not a PNG'
    at, data = 8, b''
    while at < len(png):
        length, kind = int.from_bytes(png[at:at + 4], 'big'), png[at + 4:at + 8]
        body = png[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            assert body[8] == 8 and body[9] in (2, 6) and body[12] == 0, 'an unusual PNG'
            channels = 3 if body[9] == 2 else 4
        elif kind == b'IDAT':
            data += body
        at += 12 + length
    raw, stride, rows = zlib.decompress(data), width * channels, bytearray()
    for y in range(height):
        line, up = raw[y * (stride + 1):(y + 1) * (stride + 1)], rows[(y - 1) * stride:y * stride] if y else bytes(stride)
        kind, row = line[0], bytearray(stride)
        for x in range(stride):
            a, b = row[x - channels] if x >= channels else 0, up[x]
            c = up[x - channels] if x >= channels else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[x] = (line[x + 1] + (0, a, b, (a + b) // 2, a if pa <= pb and pa <= pc else b if pb <= pc else c)[kind]) & 255
        rows += row
    if channels == 4:
        assert all(alpha == 255 for alpha in rows[3::4]), 'the picture is not opaque'
        rows = bytearray(byte for i, byte in enumerate(rows) if i % 4 != 3)
    return width, height, bytes(rows)


def differences(a, b):
    if a == b:
        return 'none'
    wrong = [i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]
    return f'{len(wrong)} pixels, the first at column {wrong[0] % 500}, row {wrong[0] // 500}'


class Driving:
    """A user's ways with the page, for the test cases here and in the single file's test."""

    def wait_for(self, what, script, timeout=60):
        end = time.monotonic() + timeout
        while not driver.execute_script(script):
            if time.monotonic() > end:
                self.fail(f'timed out waiting for {what}')
            time.sleep(0.02)

    def js(self, expression):
        return driver.execute_script(f'return {expression}')

    def canvas(self):
        text = driver.execute_script(CANVAS_PIXELS)
        self.assertIsNotNone(text, 'the canvas is not opaque')
        return base64.b64decode(text)

    def keys(self, *keys):
        ActionChains(driver).send_keys(*keys).perform()

    def type_into(self, id, text):
        """Replaces an edit box's text as a user does: select all, delete, type."""
        driver.find_element(By.ID, id).click()
        ActionChains(driver).key_down(Keys.CONTROL).send_keys('a').key_up(Keys.CONTROL) \
            .send_keys(Keys.BACKSPACE).perform()
        if text:
            self.keys(text)
        self.assertEqual(self.js(f"document.getElementById('{id}').value"), text)

    def start(self):
        driver.execute_script(WATCH_BUSY)
        driver.find_element(By.ID, 'Button1').click()
        self.wait_for('the drawing to end', "return busyChanges.join() === 'true,false'")
        self.assertEqual(self.js("document.getElementById('Image').getAttribute('aria-busy')"), 'false')



class PageTest(Driving, unittest.TestCase):
    def setUp(self):
        driver.get(address)
        self.wait_for('the engine to be ready', "return document.documentElement.dataset.engine === 'ready'")

    def test_a_click_on_start_before_the_engine_is_ready_is_drawn_once_it_is(self):
        """The engine's WebAssembly held back, as a slow network would, by a server of its own: no service
        worker of an earlier page answers there."""
        released = threading.Event()

        class Held(Handler):
            def do_GET(self):
                if self.path.split('?')[0].endswith('.wasm'):
                    released.wait(120)
                super().do_GET()

        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Held, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            driver.get(f'http://127.0.0.1:{server.server_address[1]}/')
            self.wait_for('the notice that the engine loads', "return document.documentElement.dataset.engine === 'loading' "
                          "&& document.getElementById('Loading').textContent.startsWith('Loading the drawing engine')")
            driver.find_element(By.ID, 'Button1').click()
            self.wait_for('the click to be taken', "return document.getElementById('Image').getAttribute('aria-busy') === 'true' "
                          "&& /drawn as soon as it has loaded/.test(document.getElementById('Loading').textContent)", 10)
            self.assertTrue(self.canvas() == WHITE, 'something was drawn without the engine')
            released.set()
            self.wait_for('the drawing', "return document.documentElement.dataset.engine === 'ready' && "
                          "document.getElementById('Image').getAttribute('aria-busy') === 'false'")
            self.assertIsNone(self.js("document.getElementById('Loading')"), 'the notice stays')
            self.assertTrue(self.canvas() == rendered()[0], "the picture is not the renderer's")
        finally:
            released.set()
            server.shutdown()
            server.server_close()

    def test_the_page_starts_as_the_desktop_program_starts(self):
        shown = driver.execute_script('''
          const text = (id) => document.getElementById(id).textContent.trim();
          const image = document.getElementById('Image'), box = image.getBoundingClientRect();
          return {captions: [text('ControlPanelCaption'), text('Draw3DCaption')],
                  radios: ['RedButton', 'GreenButton', 'BlueButton'].map((id) => document.getElementById(id).checked),
                  edits: ['EditCoor', 'EditAlfa', 'EditBeta'].map((id) => document.getElementById(id).value),
                  image: [image.width, image.height, box.width, box.height],
                  busy: image.getAttribute('aria-busy')};''')
        self.assertEqual(shown['captions'], ['Control panel', 'Ormelin'])
        self.assertEqual(shown['radios'], [True, False, False])
        self.assertEqual(shown['edits'], ['128', '30', '20'])
        self.assertEqual(shown['image'], [500, 500, 500, 500], 'the picture is 500 by 500 and unscaled')
        self.assertEqual(shown['busy'], 'false')
        self.assertTrue(self.canvas() == WHITE, 'the raster starts white')

    def test_start_draws_every_set_as_ormelin_render_draws_it(self):
        for case in CASES:
            with self.subTest(case['name']):
                # A set that failed before its box was closed would block the next one's input.
                if self.js("document.getElementById('ErrorBox').open"):
                    self.setUp()
                pixels, message = rendered(**case)
                before = self.canvas()
                self.type_into('EditAlfa', case.get('horizontal', '30'))
                self.type_into('EditBeta', case.get('vertical', '20'))
                self.type_into('EditCoor', case.get('coordinate', '128'))
                driver.find_element(By.ID, case.get('axis', 'red').capitalize() + 'Button').click()
                self.start()
                after = self.canvas()
                # A set that fails while its texts are read leaves the previous picture, where the
                # renderer has only its white raster.
                fails_before_clearing = message != '' and pixels == WHITE
                wanted = before if fails_before_clearing and after != pixels else pixels
                self.assertTrue(after == wanted,
                                f"the canvas differs from the renderer's picture in {differences(after, wanted)}")
                self.assertEqual(self.js("document.getElementById('ErrorBox').open"), message != '',
                                 f'the error box is open exactly when the renderer says {message!r}')
                if message:
                    self.assertEqual(self.js("['ErrorBoxCaption', 'ErrorBoxMessage'].map("
                                             "(id) => document.getElementById(id).textContent)"),
                                     ['ormelin', message])
                    driver.find_element(By.ID, 'ErrorBoxOK').click()
                    self.wait_for('the error box to close', "return !document.getElementById('ErrorBox').open", 10)

    def test_tab_goes_through_the_controls_in_their_order(self):
        driver.execute_script("document.getElementById('Button1').focus()")
        order = [self.js('document.activeElement.id')]
        for _ in range(5):
            self.keys(Keys.TAB)
            order.append(self.js('document.activeElement.id'))
        self.assertEqual(order, ['Button1', 'Button2', 'RedButton', 'EditCoor', 'EditAlfa', 'EditBeta'])

    def test_a_narrow_window_shows_the_whole_picture_sharp(self):
        pixels, _ = rendered()
        try:
            driver.set_window_rect(0, 0, 390, 844)
            self.wait_for('the flowing arrangement', "return getComputedStyle(document.documentElement)"
                          ".getPropertyValue('--arrangement').trim() === 'flow'", 10)
            self.start()
            shown = driver.execute_script(LAYOUT)
            self.assertFalse(shown['sideways'], 'the page scrolls sideways')
            self.assertTrue(0 <= shown['left'] and shown['right'] <= shown['screen'][0], 'the picture is cut off')
            self.assertLessEqual(shown['height'], shown['screen'][1])
            # A whole number of device pixels per raster pixel, or fewer than one each (pixelated).
            if shown['devicePixels'] >= 1:
                self.assertAlmostEqual(shown['devicePixels'], round(shown['devicePixels']), 2)
            self.assertTrue(self.canvas() == pixels)
        finally:
            driver.set_window_rect(0, 0, 1280, 1024)

    def test_a_link_opens_with_its_texts_and_draws_them(self):
        for query, texts, pixels in [
                ('?axis=green&coordinate=200&horizontal=45', ['200', '45', '20'], rendered('45', coordinate='200', axis='green')[0]),
                ('?vertical=1e400&colour=red', ['128', '30', '1e400'], WHITE)]:
            with self.subTest(query):
                driver.get(address + query)
                self.wait_for('the drawing of the link', "return document.documentElement.dataset.engine === 'ready' && "
                              "document.getElementById('Image').getAttribute('aria-busy') === 'false' && "
                              "(window.performance.now() > 0)")
                self.wait_for('the link to be drawn', "return document.getElementById('ErrorBox').open || "
                              "location.search.startsWith('?axis=')")
                self.assertEqual(self.js("['EditCoor', 'EditAlfa', 'EditBeta'].map((id) => document.getElementById(id).value)"), texts)
                self.wait_for('the drawing to end', "return document.getElementById('Image').getAttribute('aria-busy') === 'false'")
                self.assertTrue(self.canvas() == pixels)
                if pixels == WHITE:
                    self.assertEqual(self.js("document.getElementById('ErrorBoxMessage').textContent"), 'Floating point overflow.')

    def test_save_picture_gives_the_renderers_picture(self):
        self.type_into('EditCoor', '0')
        driver.find_element(By.ID, 'BlueButton').click()
        self.start()
        driver.execute_script(CATCH_SAVED)
        driver.find_element(By.ID, 'SavePicture').click()
        self.wait_for('the picture to be saved', 'return window.saved !== null', 20)
        saved = self.js('window.saved')
        self.assertEqual(saved['name'], 'ormelin-blue-0-30-20.png')
        self.assertEqual(png_pixels(base64.b64decode(saved['png'])), (500, 500, rendered(coordinate='0', axis='blue')[0]))

    def test_exit_ends_the_program(self):
        driver.find_element(By.ID, 'Button2').click()
        shown = {id: driver.find_element(By.ID, id).is_displayed() for id in ('Draw3D', 'ControlPanel', 'Ended')}
        self.assertEqual(shown, {'Draw3D': False, 'ControlPanel': False, 'Ended': True})


def fresh_profile(browser):
    """A fresh profile: the browser keeps its data, cache and settings where these say. A test
    driver's timeout stops us with SIGTERM: the run ends as Ctrl+C ends it, which unittest lets
    through, and cleans up all the same."""
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    profile = tempfile.mkdtemp(prefix=f'ormelin-{browser}-')
    for name in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME', 'XDG_STATE_HOME'):
        os.environ[name] = os.path.join(profile, name.lower())
    return profile


def run(case, new_session):
    """The test case's tests; the exit status of the run. WebKit's page has crashed or hung under a
    machine loaded by the whole suite run in parallel, taking the session and every later test with
    it. Where the browser or its driver raised an error (not where the page failed a check), the
    tests run once more, whole, in a new session, and that run's outcome stands: a fault of the
    page's own fails both."""
    def once():
        return unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    result = once()
    if any('selenium.common.exceptions.' in text for _, text in result.errors):
        print('The browser or its driver failed under the tests: they run again in a new session.', file=sys.stderr)
        new_session()
        result = once()
    return 0 if result.wasSuccessful() else 1


def new_session(url, options):
    """A session of the given driver for this module's `driver`, in place of a lost one."""
    global driver
    from selenium import webdriver
    if driver:
        try:
            driver.quit()
        except Exception:  # the lost session's end is already known; only the new one matters
            pass
    driver = webdriver.Remote(command_executor=url, options=options)
    if isinstance(options, webdriver.WebKitGTKOptions):
        driver.set_window_rect(0, 0, 1280, 1024)


def stop(driver, processes=(), server=None, xvfb=None, profile=None):
    """Ends what a run started: the session, the browser and its driver, the server, the X server."""
    if driver:
        driver.quit()
    for process in processes:
        if process:
            process.terminate()
            process.wait()
    if server:
        server.shutdown()
    if xvfb:
        xvfb.terminate()
        xvfb.wait()
    if profile:
        shutil.rmtree(profile, ignore_errors=True)


def run_in_webkit(case, site=None, started=lambda: None):
    """The test case's tests in a WebKit of its own, under an X server of its own where none is given,
    with the site served when there is one. Once the session is up, the shared ways with the page drive
    it (this module's driver and selenium names), `address` is the served site's, and `started()` lets
    the caller take them up; the exit status of the run."""
    global driver, address, ActionChains, By, Keys
    from selenium import webdriver
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    profile = fresh_profile('webkit')
    server = xvfb = service = None
    try:
        if site:
            server, address = serve(site)
        xvfb = start_xvfb()
        service, url = start_driver([shutil.which('WebKitWebDriver'), '--host=127.0.0.1'])

        def session():
            new_session(url, webdriver.WebKitGTKOptions())
            started()
        session()
        return run(case, session)
    finally:
        stop(driver, (service,), server, xvfb, profile)


def start_driver(command):
    """A WebDriver server of our own on 127.0.0.1: a system without /etc/hosts has no "localhost",
    where Selenium would start and look for it."""
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        port = probe.getsockname()[1]
    process = subprocess.Popen([*command, f'--port={port}'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 30
    while True:
        try:
            socket.create_connection(('127.0.0.1', port), timeout=1).close()
            return process, f'http://127.0.0.1:{port}'
        except OSError:
            if process.poll() is not None or time.monotonic() > end:
                process.kill()
                raise RuntimeError(f'{command[0]} did not start') from None
            time.sleep(0.05)


def start_chromium(profile):
    """Headless, with the closed network's flags; without its sandbox only as root, where it refuses
    to start with it. Started here and reached by address: ChromeDriver would reach a browser it
    started itself through "localhost"."""
    data = os.path.join(profile, 'chromium')
    flags = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--disable-dev-shm-usage', '--window-size=1280,1024', f'--user-data-dir={data}',
             '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0']
    if os.geteuid() == 0:
        flags.append('--no-sandbox')
    process = subprocess.Popen([shutil.which('chromium'), *flags, 'about:blank'],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    active = os.path.join(data, 'DevToolsActivePort')  # the port it took, once it listens
    end = time.monotonic() + 60
    while not (os.path.isfile(active) and open(active).read().strip()):
        if process.poll() is not None or time.monotonic() > end:
            process.kill()
            raise RuntimeError('chromium did not start')
        time.sleep(0.05)
    return process, f'127.0.0.1:{open(active).read().split()[0]}'


def main():
    global site, render, driver, address, ActionChains, By, Keys
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--browser', choices=('webkit', 'chromium'), default='webkit')
    parser.add_argument('--site', default=os.environ.get('ORMELIN_SITE'), help='the built site (ORMELIN_SITE)')
    parser.add_argument('--render', default=os.environ.get('ORMELIN_RENDER'), help='ormelin-render (ORMELIN_RENDER)')
    arguments = parser.parse_args()
    if not arguments.site or not arguments.render:
        parser.error('both --site and --render are needed')
    site, render = os.path.abspath(arguments.site), os.path.abspath(arguments.render)
    for path in (os.path.join(site, 'index.html'), render):
        if not os.path.isfile(path):
            parser.error(f'no such file: {path}')
    chromium = arguments.browser == 'chromium'
    needed = ('chromedriver', 'chromium-driver') if chromium else ('WebKitWebDriver', 'webkit2gtk-driver')
    if not shutil.which(needed[0]) or (chromium and not shutil.which('chromium')):
        print(f'SKIP: {needed[0]} is not installed (Debian package {needed[1]})')
        return SKIP
    from selenium import webdriver
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    profile = fresh_profile(arguments.browser)
    server = xvfb = service = browser = None
    try:
        server, address = serve(site)
        if chromium:
            browser, debugger = start_chromium(profile)
            options = webdriver.ChromeOptions()
            options.debugger_address = debugger
        else:
            xvfb = start_xvfb()
            options = webdriver.WebKitGTKOptions()
        service, url = start_driver([shutil.which(needed[0])] + ([] if chromium else ['--host=127.0.0.1']))
        new_session(url, options)
        return run(PageTest, lambda: new_session(url, options))
    finally:
        stop(driver, (service, browser), server, xvfb, profile)


if __name__ == '__main__':
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit('stopped')
