#!/usr/bin/python3
"""The single file ormelin.html opened from disk (file://) in WebKit through WebDriver, as a teacher
opens it from a USB stick: it starts, and draws the defaults and a failing set as ormelin-render does.
The helpers are webdriver_test.py's: Debian's python3-selenium with WebKitWebDriver under Xvfb.

  /usr/bin/python3 single_file_webdriver_test.py --file build-web/ormelin.html --render build/ormelin-render

Exit status 0 when all pass, 1 when any fails, 77 (skipped) when WebKitWebDriver is not installed.
"""
import argparse
import os
import pathlib
import shutil
import sys
import time
import unittest

import webdriver_test as helpers

SETS = [
    {'name': 'the defaults'},
    {'name': 'a scan line out of range', 'horizontal': '-720', 'vertical': '89.99999999999999'},
]

driver = page = None


class SingleFileTest(helpers.Driving, unittest.TestCase):
    def test_the_file_from_disk_draws_as_ormelin_render_draws(self):
        driver.get(page)
        self.wait_for('Start to be enabled once the engine is ready',
                      "return document.documentElement.dataset.engine === 'ready'")
        self.assertTrue(driver.execute_script("return document.getElementById('CannotStart').hidden"))
        for case in SETS:
            with self.subTest(case['name']):
                pixels, message = helpers.rendered(**case)
                self.type_into('EditAlfa', case.get('horizontal', '30'))
                self.type_into('EditBeta', case.get('vertical', '20'))
                self.type_into('EditCoor', case.get('coordinate', '128'))
                driver.execute_script(helpers.WATCH_BUSY)
                driver.find_element(By.ID, 'Button1').click()
                self.wait_for('the drawing to end', "return busyChanges.join() === 'true,false'")
                canvas = helpers.base64.b64decode(driver.execute_script(helpers.CANVAS_PIXELS) or '')
                self.assertTrue(canvas == pixels,
                                f"the canvas differs from the renderer's picture in {helpers.differences(canvas, pixels)}")
                shown = driver.execute_script("return document.getElementById('ErrorBox').open ? "
                                              "document.getElementById('ErrorBoxMessage').textContent : ''")
                self.assertEqual(shown, message)
                if message:
                    driver.find_element(By.ID, 'ErrorBoxOK').click()
                    self.wait_for('the error box to close', "return !document.getElementById('ErrorBox').open", 10)


def main():
    global page
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--file', required=True, help='the single file, ormelin.html')
    parser.add_argument('--render', required=True, help='ormelin-render')
    arguments = parser.parse_args()
    for path in (arguments.file, arguments.render):
        if not os.path.isfile(path):
            parser.error(f'no such file: {path}')
    page = pathlib.Path(arguments.file).resolve().as_uri()
    helpers.render = os.path.abspath(arguments.render)
    if not shutil.which('WebKitWebDriver'):
        print('SKIP: WebKitWebDriver is not installed (Debian package webkit2gtk-driver)')
        return helpers.SKIP

    def started():
        global driver, ActionChains, By, Keys
        driver, ActionChains, By, Keys = helpers.driver, helpers.ActionChains, helpers.By, helpers.Keys

    return helpers.run_in_webkit(SingleFileTest, started=started)


if __name__ == '__main__':
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit('stopped')
