#!/usr/bin/python3
"""The student's page in a real browser.

Headless Chromium, driven by Selenium, takes tests that `tobrin-cli serve`
gives on 127.0.0.1: a whole practice taking with the mouse, an exam with the
keyboard alone, a reload in the middle of a taking, and answers given while the
server is held or the browser is offline. After each taking the results
database must hold exactly what a station (`tobrin-cli take`, the same rules as
the test window) writes for the same answers.

    test_browser.py --cli TOBRIN-CLI --setup TOBRIN-BROWSER-SETUP --work DIR [--shots DIR]

With --shots, screenshots of each page at a phone's and a desktop's width are
written there.
"""

import argparse
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
CHROMIUM_FLAGS = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
]

# The widths the page must work at: a phone's and a desktop's.
SCREENS = {'phone': (390, 844, True), 'desktop': (1280, 900, False)}

TEST = 'Geography'
ESSAY = 'Water evaporates, rises, condenses into clouds and falls again as rain.'
NOTES = 'Think of the river Spree.'
# Every student has the same names, so that the history rows of two takings
# differ only in the identification and the time.
NAMES = ['Lee', 'Ann', 'K']


def png(width, height):
    """A small picture: blue with a white band, written as PNG by hand."""
    rows = []
    for y in range(height):
        band = height // 3 <= y < 2 * height // 3
        pixel = b'\xff\xff\xff' if band else b'\x20\x60\xb0'
        rows.append(b'\x00' + pixel * width)

    def chunk(tag, data):
        return (struct.pack('>I', len(data)) + tag + data +
                struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff))

    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(b''.join(rows))) + chunk(b'IEND', b''))


def questions_xml():
    """Test "Geography": a choice with a picture and notes, a true/false,
    a short answer and an essay, in that order."""
    import base64
    picture = base64.b64encode(png(240, 120)).decode()
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<quiz>
<question type="category"><category><text>$course$/top/{TEST}</text></category></question>
<question type="multichoice">
  <name><text>Atlas p. 12</text></name>
  <questiontext format="html"><text><![CDATA[Which city is the capital of Germany?
<img src="@@PLUGINFILE@@/map.png">]]></text>
  <file name="map.png" path="/" encoding="base64">{picture}</file></questiontext>
  <generalfeedback format="html"><text>{NOTES}</text></generalfeedback>
  <single>true</single>
  <answer fraction="100"><text>Berlin</text></answer>
  <answer fraction="0"><text>Paris</text></answer>
  <answer fraction="0"><text>Rome</text></answer>
  <answer fraction="0"><text>Madrid</text></answer>
  <answer fraction="0"><text>Vienna</text></answer>
</question>
<question type="truefalse">
  <questiontext format="html"><text>The Rhine flows through Berlin.</text></questiontext>
  <answer fraction="0"><text>true</text></answer>
  <answer fraction="100"><text>false</text></answer>
</question>
<question type="shortanswer">
  <questiontext format="html"><text>Name the capital of France.</text></questiontext>
  <answer fraction="100"><text>Paris</text></answer>
  <answer fraction="100"><text>paris, france</text></answer>
</question>
<question type="essay">
  <questiontext format="html"><text>Describe the water cycle.</text></questiontext>
  <graderinfo format="html"><text>evaporation condensation precipitation</text></graderinfo>
</question>
</quiz>
'''


class Room:
    """A data folder with the bank, its students and its options, and the
    command that serves it."""

    def __init__(self, students, options=()):
        self.root = tempfile.mkdtemp(prefix='room-', dir=ARGS.work)
        self.data = os.path.join(self.root, 'data')
        self.env = dict(os.environ)
        for name, sub in (('HOME', 'home'), ('XDG_CONFIG_HOME', 'config'),
                          ('XDG_DATA_HOME', 'share'), ('XDG_CACHE_HOME', 'cache')):
            self.env[name] = os.path.join(self.root, sub)
            os.makedirs(self.env[name])
        self.env['QT_QPA_PLATFORM'] = 'offscreen'
        self.cli('init')
        source = os.path.join(self.root, 'questions.xml')
        with open(source, 'w', encoding='utf-8') as f:
            f.write(questions_xml())
        self.cli('import', source, 'geo')
        self.bank = os.path.join(self.data, 'geo.tbd')
        for student in students:
            self.setup('student', self.data, student, *NAMES)
        if options:
            self.setup('options', self.data, self.bank, *options)
        with sqlite3.connect(f'file:{self.bank}?mode=ro', uri=True) as bank:
            self.dbqs = [row[0] for row in bank.execute(
                'SELECT DBQ FROM QTest WHERE TestName = ? ORDER BY DBQ', (TEST,))]
        assert len(self.dbqs) == 4, self.dbqs
        self.server = None

    def run(self, program, *args, stdin=None):
        p = subprocess.run([program, *args], env=self.env, input=stdin, capture_output=True,
                           text=True, timeout=60)
        if p.returncode != 0:
            raise AssertionError(f'{os.path.basename(program)} {" ".join(args)}: '
                                 f'exit {p.returncode}\n{p.stdout}{p.stderr}')
        return p.stdout

    def cli(self, *args):
        return self.run(ARGS.cli, *args, '--data-dir', self.data)

    def setup(self, *args):
        return self.run(ARGS.setup, *args)

    def take(self, student, answers, exam=False):
        """One taking at a station: the same answers, one `DBQ=VALUE` each, in order."""
        args = ['take', self.bank, '--test', TEST, '--student', student, '--answers-stdin']
        if exam:
            args.append('--exam')
        lines = ''.join(f'{self.dbqs[q - 1]}={value}\n' for q, value in answers)
        return self.run(ARGS.cli, *args, '--data-dir', self.data, stdin=lines)

    def serve(self, exam=False):
        self.server = Server(self, exam)
        return self.server

    # --- The results database, as the engine holds it ------------------------

    def rows(self, sql, params=()):
        results = os.path.join(self.data, 'tbstudnt.sdb')
        with sqlite3.connect(f'file:{results}?mode=ro', uri=True, timeout=10) as db:
            cursor = db.execute(sql, params)
            columns = [d[0].lower() for d in cursor.description]
            return [dict(zip(columns, row)) for row in cursor.fetchall()]

    def responses(self, student):
        return self.rows('SELECT * FROM response WHERE ID = ? ORDER BY DBQ, rowid', (student,))

    def history(self, student):
        return self.rows('SELECT * FROM test WHERE id = ? ORDER BY testseq', (student,))

    def response(self, student, question):
        """The response row of question `question` (from 1) of the student's taking."""
        rows = [r for r in self.responses(student) if r['dbq'] == self.dbqs[question - 1]]
        assert len(rows) <= 1, rows
        return rows[0] if rows else None

    def close(self, keep):
        if self.server:
            self.server.stop()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)


class Server:
    """`tobrin-cli serve` running, its lines gathered as they come."""

    def __init__(self, room, exam):
        args = [ARGS.cli, 'serve', room.bank, '--test', TEST, '--bind', '127.0.0.1',
                '--port', '0', '--data-dir', room.data]
        if exam:
            args.append('--exam')
        self.errors = open(os.path.join(room.root, 'serve-stderr.txt'), 'w')
        self.process = subprocess.Popen(args, env=room.env, stdout=subprocess.PIPE,
                                        stderr=self.errors, text=True, bufsize=1)
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.wait_for(lambda: self.value('join code') is not None, 30,
                      'the address and the join code')
        self.url = self.value('address')
        self.code = self.value('join code')
        self.held = False

    def _read(self):
        for line in self.process.stdout:
            with self.changed:
                self.lines.append(line.rstrip('\n'))
                self.changed.notify_all()

    def value(self, name):
        with self.changed:
            for line in self.lines:
                if line.startswith(name + '\t'):
                    return line[len(name) + 1:]
        return None

    def wait_for(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        with self.changed:
            while not condition():
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise AssertionError(f'serve never printed {what}; it printed {self.lines}')
                self.changed.wait(min(left, 0.5))

    def events(self):
        with self.changed:
            return [l for l in self.lines if not l.startswith(('address\t', 'join code\t'))]

    def hold(self):
        """Stops the server where it stands: requests wait, unanswered."""
        os.kill(self.process.pid, signal.SIGSTOP)
        self.held = True

    def release(self):
        os.kill(self.process.pid, signal.SIGCONT)
        self.held = False

    def stop(self):
        if self.process.poll() is None:
            if self.held:
                self.release()
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.reader.join(5)
        self.process.stdout.close()
        self.errors.close()
        return self.process.returncode


class Browser:
    """Headless Chromium with a profile of its own, and what a student sees in it."""

    def __init__(self, room):
        options = Options()
        options.binary_location = CHROMIUM
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        profile = tempfile.mkdtemp(prefix='profile-', dir=room.root)
        options.add_argument('--user-data-dir=' + profile)
        # Chromium's sandbox refuses to start as root; as anyone else it stays on.
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.add_argument('--window-size=1280,900')
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        # The browser's own files stay in the room, as the programs' do.
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER, env=room.env),
                                       options=options)
        self.driver.set_page_load_timeout(30)

    def quit(self):
        self.driver.quit()

    def page_errors(self):
        """What the console reported as errors of the page itself: a script
        that failed, something the content security policy refused. (Refusals
        the page expects, such as the 401 of a browser that has not joined,
        are the network's.)"""
        return [e['message'] for e in self.driver.get_log('browser')
                if e['level'] == 'SEVERE' and e.get('source') != 'network']

    def wait(self, condition, what, timeout=10):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
                lambda d: condition())
        except TimeoutException:
            raise AssertionError(f'never: {what}; the page says: {self.text()!r}') from None

    def text(self):
        return self.driver.find_element(By.TAG_NAME, 'body').text

    def by_id(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def control(self, name):
        """The one control on show that assistive tools know by `name`."""
        found = [e for e in self.driver.find_elements(By.CSS_SELECTOR, 'input, textarea, button')
                 if e.is_displayed() and e.accessible_name == name]
        assert len(found) == 1, f'{len(found)} controls named {name!r}; page: {self.text()!r}'
        return found[0]

    def choice_names(self):
        return [e.accessible_name for e in
                self.driver.find_elements(By.CSS_SELECTOR, '#choices input[type="radio"]')
                if e.is_displayed()]

    def checked(self):
        """The names of the choices marked."""
        return [e.accessible_name for e in
                self.driver.find_elements(By.CSS_SELECTOR, '#choices input[type="radio"]')
                if e.is_displayed() and e.is_selected()]

    def heading(self):
        return self.by_id('questionHeading').text

    def status(self):
        return self.by_id('saveStatus').text

    def shown(self, element_id):
        return self.by_id(element_id).is_displayed()

    def wait_question(self, number, count=4):
        self.wait(lambda: self.shown('questionPage') and
                  self.heading() == f'Question {number} of {count}',
                  f'question {number} shown')

    def wait_saved(self):
        self.wait(lambda: self.status() == 'saved', '"saved"')

    def join(self, url, code, student):
        self.driver.get(url)
        self.wait(lambda: self.shown('joinPage'), 'the join page')
        self.control('Join code').send_keys(code)
        self.control('I.D.').send_keys(student)
        self.control('Begin').click()

    # --- The keyboard alone ----------------------------------------------------

    def offline(self, off):
        self.driver.set_network_conditions(offline=off, latency=0, download_throughput=-1,
                                           upload_throughput=-1)

    def focused(self):
        return self.driver.switch_to.active_element

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def tab_to(self, name, limit=8):
        """Tab until the control named `name` has the focus."""
        for _ in range(limit):
            self.keys(Keys.TAB)
            if self.focused().accessible_name == name:
                return
        raise AssertionError(f'Tab never reached {name!r}; focus is on '
                             f'{self.focused().accessible_name!r}')

    # --- Screenshots -------------------------------------------------------------

    def shoot(self, name):
        if not ARGS.shots:
            return
        os.makedirs(ARGS.shots, exist_ok=True)
        for screen, (width, height, mobile) in SCREENS.items():
            self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
            time.sleep(0.2)
            self.driver.save_screenshot(os.path.join(ARGS.shots, f'{name}-{screen}.png'))
        self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


class BrowserCase(unittest.TestCase):
    """One room and one browser per test."""

    students = ('ann', 'station')
    options = ()

    def setUp(self):
        self.room = Room(self.students, self.options)
        self.browser = None

    def tearDown(self):
        if self.browser:
            self.browser.quit()
        # A room whose test failed is kept for a look at its files.
        result = self._outcome.result
        failed = any(test is self for test, _ in result.errors + result.failures)
        if failed:
            print(f'\nkept: {self.room.root}', file=sys.stderr)
        self.room.close(keep=ARGS.keep or failed)

    def open_browser(self):
        self.browser = Browser(self.room)
        return self.browser

    def assertSameAsStation(self, student, station):
        """The rows of the browser's taking are the station's, column by column,
        but for the identification and the times."""
        def without_id_and_time(rows):
            times = ('id', 'datetime', 'timeused')
            return [{k: v for k, v in r.items() if k not in times} for r in rows]
        self.assertEqual(without_id_and_time(self.room.history(student)),
                         without_id_and_time(self.room.history(station)))
        self.assertEqual(without_id_and_time(self.room.responses(student)),
                         without_id_and_time(self.room.responses(station)))


class PracticeTaking(BrowserCase):
    # The reveal comes with the second wrong answer (the count goes above 1),
    # and the notes are offered as a hint.
    options = ('--attempts', '1', '--hints')

    def test_a_whole_practice_taking_with_the_mouse(self):
        server = self.room.serve()
        b = self.open_browser()
        b.driver.get(server.url)
        b.wait(lambda: b.shown('joinPage'), 'the join page')
        b.shoot('join')
        b.join(server.url, server.code.lower(), 'ann')

        b.wait_question(1)
        self.assertEqual(b.choice_names(),
                         ['A. Berlin', 'B. Paris', 'C. Rome', 'D. Madrid', 'E. Vienna'])
        self.assertEqual(b.checked(), [])
        self.assertEqual(b.status(), '')
        picture = b.by_id('picture')
        self.assertTrue(picture.is_displayed())
        # The picture goes by the question's place in the set, never by its file.
        self.assertTrue(picture.get_attribute('src').endswith('/picture/1'))
        b.wait(lambda: b.driver.execute_script(
            'return arguments[0].complete && arguments[0].naturalWidth', picture) == 240,
            'the picture loaded')
        b.shoot('choice')

        # First wrong answer: recorded, nothing revealed yet.
        b.control('B. Paris').click()
        b.wait_saved()
        row = self.room.response('ann', 1)
        self.assertEqual((row['response'], row['isright']), ('B', 'N'))
        self.assertFalse(b.shown('revealed'))
        # Second wrong answer: the right one is revealed.
        b.control('C. Rome').click()
        b.wait_saved()
        row = self.room.response('ann', 1)
        self.assertEqual((row['response'], row['isright']), ('C', 'N'))
        b.wait(lambda: b.shown('revealed'), 'the reveal')
        self.assertEqual(b.by_id('revealed').text, 'The Correct Answer Is:  A')
        # The hint shows the question's notes.
        b.control('Hint').click()
        b.wait(lambda: b.shown('hintText'), 'the hint')
        self.assertEqual(b.by_id('hintText').text, NOTES)
        b.control('A. Berlin').click()
        b.wait_saved()
        row = self.room.response('ann', 1)
        self.assertEqual((row['response'], row['isright']), ('A', 'Y'))
        self.assertEqual(b.checked(), ['A. Berlin'])
        self.assertTrue(b.shown('revealed'))
        b.shoot('reveal')

        b.control('Next').click()
        b.wait_question(2)
        self.assertEqual(b.choice_names(), ['True', 'False'])
        self.assertFalse(b.shown('revealed'))
        b.control('False').click()
        b.wait_saved()

        b.control('Next').click()
        b.wait_question(3)
        answer = b.control('Answer')
        self.assertEqual(answer.tag_name, 'input')
        answer.send_keys('paris')
        self.assertEqual(b.status(), 'not saved yet')
        # Sent after a pause in typing, as the text so far.
        b.wait_saved()
        self.assertEqual(self.room.response('ann', 3)['answer'], 'paris')
        b.shoot('typed')

        b.control('Next').click()
        b.wait_question(4)
        essay = b.control('Answer')
        self.assertEqual(essay.tag_name, 'textarea')
        essay.send_keys(ESSAY)
        b.shoot('essay')

        # No keeps the taking open; Yes finishes it.
        b.control('Finish').click()
        b.wait(lambda: b.shown('confirm'), 'the confirmation')
        self.assertEqual(self.room.response('ann', 4)['answer'], ESSAY)
        b.shoot('confirm')
        b.control('No').click()
        b.wait(lambda: not b.shown('confirm'), 'the confirmation closed')
        self.assertEqual(b.heading(), 'Question 4 of 4')
        self.assertIsNone(self.room.history('ann')[0]['score'])
        b.control('Finish').click()
        b.wait(lambda: b.shown('confirm'), 'the confirmation')
        b.control('Yes').click()
        b.wait(lambda: b.shown('donePage'), 'the last page')
        # Three right of four: the essay waits for the instructor.
        self.assertEqual(b.by_id('result').text.splitlines(),
                         ['Score = 75', 'Total Number of Questions = 4',
                          'Number of Correct Answers = 3'])
        b.shoot('score')
        self.assertEqual(b.page_errors(), [])

        server.wait_for(lambda: 'finished\tann\t75' in server.events(), 10, 'the finish')
        self.assertEqual(server.stop(), 0)
        events = server.events()
        self.assertEqual(events[0], 'joined\tann')
        self.assertEqual(events[-1], 'finished\tann\t75')

        history = self.room.history('ann')
        self.assertEqual([(h['typetest'], h['nbrquest'], h['nbrcorrect'], h['score'])
                          for h in history], [('Practice', 4, 3, 75)])
        self.room.take('station', [(1, 'B'), (1, 'C'), (1, 'A'), (2, 'False'), (3, 'paris'),
                                   (4, ESSAY)])
        self.assertSameAsStation('ann', 'station')

    def test_a_reload_shows_every_saved_answer(self):
        server = self.room.serve()
        b = self.open_browser()
        b.join(server.url, server.code, 'ann')
        b.wait_question(1)
        b.control('A. Berlin').click()
        b.wait_saved()
        b.control('Next').click()
        b.wait_question(2)
        b.control('True').click()
        b.wait_saved()
        b.control('Next').click()
        b.wait_question(3)
        b.control('Answer').send_keys('Paris')
        b.wait_saved()

        b.driver.refresh()
        b.wait_question(3)
        self.assertEqual(b.control('Answer').get_attribute('value'), 'Paris')
        self.assertEqual(b.status(), 'saved')
        b.control('Previous').click()
        b.wait_question(2)
        self.assertEqual(b.checked(), ['True'])
        self.assertEqual(b.status(), 'saved')
        b.control('Previous').click()
        b.wait_question(1)
        self.assertEqual(b.checked(), ['A. Berlin'])

        # A browser closed and opened again (the cookie kept) returns as well.
        b.driver.get('about:blank')
        b.driver.get(server.url)
        b.wait_question(1)
        self.assertEqual(b.checked(), ['A. Berlin'])

    def test_saved_only_once_the_server_has_committed(self):
        server = self.room.serve()
        b = self.open_browser()
        b.join(server.url, server.code, 'ann')
        b.wait_question(1)
        b.control('A. Berlin').click()
        b.wait_saved()

        # The server held: the answer waits in the page, and the page says so.
        server.hold()
        try:
            b.control('B. Paris').click()
            self.assertEqual(b.status(), 'not saved yet')
            time.sleep(1.5)
            self.assertEqual(b.status(), 'not saved yet')
            self.assertEqual(b.checked(), ['B. Paris'])
            self.assertEqual(self.room.response('ann', 1)['response'], 'A')
        finally:
            server.release()
        b.wait_saved()
        self.assertEqual(self.room.response('ann', 1)['response'], 'B')

        # The browser offline: the answer is kept and sent again once it is back.
        b.offline(True)
        try:
            b.control('C. Rome').click()
            b.wait(lambda: 'cannot be reached' in b.by_id('message').text,
                   'the offline message')
            self.assertEqual(b.status(), 'not saved yet')
            self.assertEqual(self.room.response('ann', 1)['response'], 'B')
        finally:
            b.offline(False)
        b.wait_saved()
        self.assertFalse(b.shown('message'))
        self.assertEqual(self.room.response('ann', 1)['response'], 'C')
        # Each answer was recorded once: one event per answer given.
        server.wait_for(lambda: len(server.events()) == 4, 10, 'every answer')
        self.assertEqual(server.events(),
                         ['joined\tann'] + [f'answered\tann\t{self.room.dbqs[0]}'] * 3)


class ExamByKeyboard(BrowserCase):
    # The options of practice do nothing in an exam.
    options = ('--attempts', '1', '--hints')

    def test_an_exam_with_the_keyboard_alone(self):
        server = self.room.serve(exam=True)
        b = self.open_browser()
        b.driver.get(server.url)
        b.wait(lambda: b.shown('joinPage'), 'the join page')
        self.assertEqual(b.focused().accessible_name, 'Join code')
        b.keys(server.code)
        b.keys(Keys.TAB)
        self.assertEqual(b.focused().accessible_name, 'I.D.')
        b.keys('ann')
        b.keys(Keys.TAB)
        self.assertEqual(b.focused().accessible_name, 'Begin')
        b.keys(Keys.ENTER)

        b.wait_question(1)
        # The arrows move among the answers without choosing one; Space chooses.
        b.tab_to('A. Berlin')
        b.keys(Keys.ARROW_DOWN)
        self.assertEqual(b.focused().accessible_name, 'B. Paris')
        b.keys(Keys.ARROW_DOWN)
        self.assertEqual(b.focused().accessible_name, 'C. Rome')
        self.assertEqual(b.checked(), [])
        # The arrows recorded nothing.
        self.assertFalse(self.room.response('ann', 1)['response'])
        b.keys(Keys.ARROW_UP, Keys.ARROW_UP)
        self.assertEqual(b.focused().accessible_name, 'A. Berlin')
        b.keys(Keys.SPACE)
        b.wait_saved()
        self.assertEqual(b.checked(), ['A. Berlin'])
        b.shoot('exam-keyboard')
        b.tab_to('Next')
        b.keys(Keys.ENTER)

        b.wait_question(2)
        b.tab_to('True')
        b.keys(Keys.SPACE)
        b.wait_saved()
        # Nothing of the right answer in an exam, even after a wrong one.
        self.assertFalse(b.shown('revealed'))
        self.assertFalse(b.shown('hint'))
        self.assertNotIn('Correct Answer', b.driver.page_source)
        b.tab_to('Next')
        b.keys(Keys.ENTER)

        b.wait_question(3)
        b.tab_to('Answer')
        b.keys('Lyon')
        b.tab_to('Next')
        b.keys(Keys.ENTER)

        b.wait_question(4)
        b.tab_to('Answer')
        self.assertEqual(b.focused().tag_name, 'textarea')
        b.keys(ESSAY)
        b.tab_to('Finish')
        b.keys(Keys.ENTER)
        b.wait(lambda: b.shown('confirm'), 'the confirmation')
        self.assertEqual(b.focused().accessible_name, 'Yes')
        b.keys(Keys.ENTER)
        b.wait(lambda: b.shown('donePage'), 'the last page')
        # One right of four.
        self.assertEqual(b.by_id('result').text.splitlines()[0], 'Score = 25')
        self.assertEqual(b.page_errors(), [])

        self.assertEqual(server.stop(), 0)
        self.assertEqual([(h['typetest'], h['nbrquest'], h['nbrcorrect'], h['score'])
                          for h in self.room.history('ann')], [('Exam', 4, 1, 25)])
        self.assertEqual([(r['response'], r['isright']) for r in self.room.responses('ann')][:2],
                         [('A', 'Y'), ('A', 'N')])
        self.room.take('station', [(1, 'A'), (2, 'True'), (3, 'Lyon'), (4, ESSAY)], exam=True)
        self.assertSameAsStation('ann', 'station')


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--cli', required=True)
    parser.add_argument('--setup', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--shots')
    parser.add_argument('--keep', action='store_true', help='keep every room folder')
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.work, exist_ok=True)
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            sys.exit(f'{program} is missing: run scripts/install-deps.sh')
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
