#!/usr/bin/python3
"""The Explore section in WebKit through WebDriver, driven as a user drives it: the sliders moved by keys
and by the mouse, the player stepped and played through its two animations, the slow Start; every
picture read back from the canvas and held byte for byte to ormelin-render's for the same texts, and
the player's frames to the frames of the renderer's --sweep. The helpers are webdriver_test.py's:
Debian's python3-selenium with WebKitWebDriver under Xvfb.

  /usr/bin/python3 explore_webdriver_test.py --browser webkit --site build-web/site --render build/ormelin-render

Exit status 0 when all pass, 1 when any fails, 77 (skipped) when WebKitWebDriver is not installed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

import webdriver_test as helpers

# Each row moves one slider on from where the rows before it left the three; the values passed on
# the way are not the last one, so that the link waited for is the last value's.
KEYED = [
    ('SlideAlfa', ['ARROW_RIGHT', 'ARROW_RIGHT', 'ARROW_RIGHT', 'ARROW_LEFT', 'PAGE_UP'], '42'),
    ('SlideCoor', ['PAGE_DOWN', 'ARROW_LEFT', 'ARROW_DOWN'], '116'),
    ('SlideBeta', ['PAGE_UP', 'ARROW_UP'], '31'),
    # At either end Page Up and Page Down go no further.
    ('SlideAlfa', ['END', 'PAGE_UP'], '360'),
    ('SlideCoor', ['HOME', 'PAGE_DOWN'], '0'),
    # A vertical angle of 41 fails as Start fails on it: the box, and the picture as far as drawn.
    ('SlideBeta', ['PAGE_UP'], '41'),
]

# Pressed at a share of the slider's width from its left end, then moved by these pixels.
DRAGS = [
    ('SlideAlfa', 0.15, [8] * 6),
    ('SlideCoor', 0.85, [-8] * 6),
]

# What each animation puts in the player's boxes, and the axis it chooses. The moving cut goes first,
# so that the turning cube is chosen from the list too, and turns with the cut's texts and axis.
PRESETS = [
    ('cut', ['coordinate', '0', '255', '1', '25'], 'blue'),
    ('turn', ['horizontal', '1', '360', '1', '12'], None),
]

# A sweep's parameter: its text in view(), its box and its slider.
SWEPT = {'horizontal': ('horizontal', 'EditAlfa', 'SlideAlfa'), 'vertical': ('vertical', 'EditBeta', 'SlideBeta'),
         'coordinate': ('coordinate', 'EditCoor', 'SlideCoor')}

# Notes the slider's values as the page is told of them, to see where a drag took it.
WATCH_SLIDES = '''
  window.slid = [];
  arguments[0].addEventListener('input', (event) => slid.push(event.target.value));'''

# Notes each text the player's frame line takes, with its time: the frames shown while playing.
WATCH_FRAMES = '''
  window.frameLines = [];
  new MutationObserver((records) => {
    for (const r of records) for (const node of r.addedNodes) frameLines.push([performance.now(), node.textContent]);
  }).observe(document.getElementById('PlayerFrame'), {childList: true});'''

# Notes the time of every putImageData: the repaints a Start shows.
WATCH_REPAINTS = '''
  window.repaints = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
    repaints.push(performance.now());
    return put.apply(this, rest);
  };'''

driver = address = None


class ExploreTest(helpers.Driving, unittest.TestCase):
    def setUp(self):
        driver.get(address)
        self.wait_for('the engine to be ready',
                      "return document.documentElement.dataset.engine === 'ready'")
        # The page keeps the section open once it was opened; the first test finds it closed.
        if not self.js("document.getElementById('Explore').open"):
            driver.find_element(By.ID, 'ExploreCaption').click()
        self.assertTrue(self.js("document.getElementById('Explore').open"), 'the summary does not open the panel')

    def view(self):
        return driver.execute_script('''
          const value = (id) => document.getElementById(id).value;
          return {horizontal: value('EditAlfa'), vertical: value('EditBeta'), coordinate: value('EditCoor'),
                  axis: ['red', 'green', 'blue'].find((axis) =>
                    document.getElementById(axis[0].toUpperCase() + axis.slice(1) + 'Button').checked)};''')

    def assertShows(self, pixels, what):
        shown = self.canvas()
        self.assertTrue(shown == pixels, f"{what}: the canvas differs from the renderer's picture in "
                                         f'{helpers.differences(shown, pixels)}')

    def assertSliderDrew(self, slider, text):
        """The slider's value is in its box as typed, and its drawing is what Start draws for the boxes."""
        edit = slider.replace('Slide', 'Edit')
        values = self.js(f"['{slider}', '{edit}', '{slider}Value'].map((id) => document.getElementById(id).value)")
        self.assertEqual(values, [text] * 3, 'the slider, its box and its number')
        view = self.view()
        # The link follows once the newest value's drawing is on the screen.
        link = '?' + urllib.parse.urlencode({'axis': view['axis'], 'coordinate': view['coordinate'],
                                             'horizontal': view['horizontal'], 'vertical': view['vertical']})
        self.wait_for(f'the drawing of {text}', f'return location.search === {link!r}', 20)
        pixels, message = helpers.rendered(**view)
        self.assertShows(pixels, f'{slider} at {text}')
        self.assertEqual(self.js("document.getElementById('ErrorBox').open ? "
                                 "document.getElementById('ErrorBoxMessage').textContent : ''"), message)
        if message:
            driver.find_element(By.ID, 'ErrorBoxOK').click()
            self.wait_for('the error box to close', "return !document.getElementById('ErrorBox').open", 10)

    def test_a_slider_moved_by_keys_writes_its_value_and_draws_the_boxes_texts(self):
        for slider, keys, text in KEYED:
            with self.subTest(f'{slider} by {", ".join(keys)}'):
                driver.execute_script(f"document.getElementById('{slider}').focus()")
                self.keys(*(getattr(Keys, key) for key in keys))
                self.assertSliderDrew(slider, text)

    # A key held down: WebDriver presses a key once however long it is held, so the X server's own
    # repeat holds it, through xdotool. Held across 0, where the horizontal angle fails, the slider
    # goes on; no error box opens under the key, and every repeat counts.
    @unittest.skipUnless(shutil.which('xdotool'), 'xdotool is not installed')
    def test_an_arrow_key_held_on_a_slider_moves_it_as_a_drag(self):
        driver.execute_script('''
          for (const [id, text] of [['EditAlfa', '5'], ['EditBeta', '20']]) {
            const edit = document.getElementById(id);
            edit.value = text;
            edit.dispatchEvent(new Event('input', {bubbles: true}));
          }
          window.held = {keys: 0, letGo: null, boxOpened: null};
          const slider = document.getElementById('SlideAlfa');
          slider.addEventListener('keydown', () => ++held.keys);
          addEventListener('keyup', () => { held.letGo ??= performance.now(); }, true);
          new MutationObserver(() => { held.boxOpened ??= performance.now(); })
            .observe(document.getElementById('ErrorBox'), {attributes: true, attributeFilter: ['open']});
          slider.focus();''')
        subprocess.run(['xdotool', 'keydown', 'Left'], check=True)
        try:
            self.wait_for('the held key to pass 0', "return Number(document.getElementById('SlideAlfa').value) <= -2", 30)
        finally:
            subprocess.run(['xdotool', 'keyup', 'Left'], check=True)
        self.wait_for('the key to be let go', 'return held.letGo !== null', 10)
        self.wait_for('the last drawing', 'return !window.ormelinPage.sliders.drawing', 20)
        held = self.js('held')
        self.assertTrue(held['boxOpened'] is None or held['boxOpened'] >= held['letGo'],
                        'the error box opened while the key was held')
        text = self.js("document.getElementById('SlideAlfa').value")
        self.assertEqual(int(text), 5 - held['keys'], 'keys were lost')
        self.assertSliderDrew('SlideAlfa', text)

    # WebKit drives a range input by the mouse through WebDriver: the press moves the thumb under it,
    # and the moves drag it.
    def test_a_slider_dragged_by_the_mouse_writes_its_value_and_draws_the_boxes_texts(self):
        for slider, share, moves in DRAGS:
            with self.subTest(slider):
                element = driver.find_element(By.ID, slider)
                driver.execute_script(WATCH_SLIDES, element)
                # Moves quicker than the drawings, so that values wait for the one being drawn.
                drag = ActionChains(driver, duration=0).move_to_element_with_offset(
                    element, round((share - 0.5) * element.rect['width']), 0).click_and_hold()
                for move in moves:
                    drag.move_by_offset(move, 0)
                drag.release().perform()
                slid = [int(value) for value in self.js('slid')]
                self.assertGreater(len(set(slid)), 2, f'the drag moved the slider only through {slid}')
                self.assertEqual(slid, sorted(slid, reverse=moves[0] < 0), 'the slider went against the mouse')
                self.assertSliderDrew(slider, str(slid[-1]))

    def sweep(self, name, first, last, step, view):
        """ormelin-render's frames of the sweep with the panel's other texts: k => RGB rows."""
        folder = tempfile.mkdtemp(prefix='ormelin-sweep-')
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        others = [text for option, (key, _, _) in SWEPT.items() if option != name
                  for text in (f'--{option}', view[key])]
        subprocess.run([helpers.render, *others, '--axis', view['axis'], '--sweep', name, first, last, step,
                        '-o', os.path.join(folder, 'f-%03d.ppm')], check=True, capture_output=True)

        def frame(k):
            with open(os.path.join(folder, f'f-{k:03d}.ppm'), 'rb') as ppm:
                data = ppm.read()
            self.assertTrue(data.startswith(helpers.HEADER))
            return data[len(helpers.HEADER):]
        return frame

    def test_the_player_shows_the_renderers_sweep_frame_for_frame(self):
        for preset, boxes, axis in PRESETS:
            with self.subTest(preset):
                Select(driver.find_element(By.ID, 'Preset')).select_by_value(preset)
                self.assertEqual(self.js("['SweepName', 'SweepFrom', 'SweepTo', 'SweepStep', 'SweepFps']"
                                         ".map((id) => document.getElementById(id).value)"), boxes)
                view = self.view()
                if axis:
                    self.assertEqual(view['axis'], axis)
                name, first, last, step, fps = boxes
                frames = (int(last) - int(first)) // int(step) + 1
                frame = self.sweep(name, first, last, step, view)
                _, edit, slider = SWEPT[name]

                def shows(k, button=None):
                    """Frame k with its value in the swept box and on its slider, after a click on button."""
                    if button:
                        driver.find_element(By.ID, button).click()
                    # One click at a time, each frame seen before the next click.
                    line = "document.getElementById('PlayerFrame').textContent"
                    try:
                        self.wait_for(f'frame {k}', f'return /^Frame {k} of 0 to {frames - 1}(;|$)/.test({line})', 10)
                    except self.failureException:
                        self.fail(f'frame {k} of 0 to {frames - 1} is not shown: the player says {self.js(line)!r}')
                    text = str(int(first) + k * int(step))
                    self.assertEqual(self.js(f"['{edit}', '{slider}'].map((id) => document.getElementById(id).value)"),
                                     [text, text])
                    self.assertShows(frame(k), f'frame {k}')

                shows(0, 'StepForward')
                shows(1, 'StepForward')
                shows(0, 'StepBack')
                shows(frames - 1, 'StepBack')  # the loop goes round at the start

                # Played from the last frame, it starts again from the first, and shows every frame in
                # turn, never faster than asked.
                driver.execute_script(WATCH_FRAMES)
                driver.find_element(By.ID, 'PlayPause').click()
                # Under load WebKit may answer the click before the page has handled it.
                self.wait_for('the player to play', "return document.getElementById('PlayPause').textContent === 'Pause'", 10)
                self.wait_for('a dozen frames played', 'return frameLines.length >= 12', 20)
                driver.find_element(By.ID, 'PlayPause').click()
                self.wait_for('the player to pause', "return document.getElementById('PlayPause').textContent === 'Play'", 10)
                played = []
                for at, said in self.js('frameLines'):
                    k = int(re.match(r'Frame (\d+) of', said).group(1))
                    if not played or played[-1][1] != k:
                        played.append((at, k))
                paused = played[-1][1]
                self.assertEqual([k for _, k in played], list(range(paused + 1)), 'frames skipped or repeated')
                self.assertGreaterEqual((played[-1][0] - played[0][0]) / paused, 0.75 * 1000 / int(fps),
                                        f'{paused} frames shown faster than {fps} a second')
                shows(paused)
                shows(paused + 1, 'StepForward')
                self.assertEqual(self.js("document.getElementById('PlayerMessage').textContent"), '')

    def test_a_slow_start_shows_every_repaint_and_ends_on_the_renderers_picture(self):
        pixels, _ = helpers.rendered()
        driver.execute_script(WATCH_REPAINTS)
        self.start()
        repaints = len(self.js('repaints'))
        driver.find_element(By.ID, 'Slow').click()
        self.assertTrue(self.js("document.getElementById('Slow').checked"))
        driver.execute_script('repaints = []')
        begun = time.monotonic()
        self.start()
        took = time.monotonic() - begun
        shown = self.js('repaints')
        self.assertEqual(len(shown), repaints, 'a slow Start shows every repaint a Start shows')
        self.assertGreaterEqual((shown[-1] - shown[0]) / (len(shown) - 1), 30, 'the repaints are not spaced out')
        self.assertGreater(took, 3)
        self.assertShows(pixels, 'the end of the slow Start')
        # Nothing is left to show once it has ended.
        time.sleep(0.2)
        self.assertEqual(len(self.js('repaints')), repaints)


def main():
    global Select
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--browser', choices=('webkit',), default='webkit')
    parser.add_argument('--site', default=os.environ.get('ORMELIN_SITE'), help='the built site (ORMELIN_SITE)')
    parser.add_argument('--render', default=os.environ.get('ORMELIN_RENDER'), help='ormelin-render (ORMELIN_RENDER)')
    arguments = parser.parse_args()
    if not arguments.site or not arguments.render:
        parser.error('both --site and --render are needed')
    site, helpers.render = os.path.abspath(arguments.site), os.path.abspath(arguments.render)
    for path in (os.path.join(site, 'index.html'), helpers.render):
        if not os.path.isfile(path):
            parser.error(f'no such file: {path}')
    if not shutil.which('WebKitWebDriver'):
        print('SKIP: WebKitWebDriver is not installed (Debian package webkit2gtk-driver)')
        return helpers.SKIP
    from selenium.webdriver.support.select import Select

    def started():
        global driver, address, ActionChains, By, Keys
        driver, address = helpers.driver, helpers.address
        ActionChains, By, Keys = helpers.ActionChains, helpers.By, helpers.Keys

    return helpers.run_in_webkit(ExploreTest, site, started)


if __name__ == '__main__':
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit('stopped')
