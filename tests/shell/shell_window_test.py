"""Window tests of the real program and of the probe build of the same shell.

Runs inside xvfb-run and dbus-run-session; starts openbox itself.
Usage: shell_window_test.py <tavrin-agent> <tavrin-shell-probe> [test names]
"""
import http.server
import json
import os
import queue
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import window_test_run  # noqa: E402
import xdesk  # noqa: E402

AGENT = PROBE = None
TITLE = 'Tavrin Agent'
ORIGIN = 'tavrin://localhost'


def fake_desktop(home):
    """XDG folders under `home` in which the one default application, for every type a saved
    document may have, is a recorder that notes each file it is given in `home`/opened: the
    machine's own handlers (a terminal editor, say) are never started. The system's shared data
    stays visible but for its applications (files are still typed by name, settings found)."""
    data, config = os.path.join(home, 'data'), os.path.join(home, 'config')
    system_data = os.path.join(home, 'system-data')
    for folder in (os.path.join(data, 'applications'), config, system_data,
                   os.path.join(home, 'system-config')):
        os.makedirs(folder, exist_ok=True)
    for name in os.listdir('/usr/share'):
        shared = os.path.join(system_data, name)
        if name != 'applications' and not os.path.lexists(shared):
            os.symlink(os.path.join('/usr/share', name), shared)
    recorder = os.path.join(home, 'recorder.sh')
    with open(recorder, 'w') as f:
        f.write('#!/bin/sh\nprintf \'%%s\\n\' "$@" >> \'%s\'\n' % os.path.join(home, 'opened'))
    os.chmod(recorder, 0o755)
    types = ['text/plain', 'text/csv', 'application/pdf', 'image/png', 'image/jpeg']
    with open(os.path.join(data, 'applications', 'tavrin-test-opener.desktop'), 'w') as f:
        f.write('[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\n'
                'MimeType=%s;\nTerminal=false\n' % (recorder, ';'.join(types)))
    with open(os.path.join(config, 'mimeapps.list'), 'w') as f:
        f.write('[Default Applications]\n' + ''.join(
            '%s=tavrin-test-opener.desktop\n' % kind for kind in types))
    return {'XDG_DATA_HOME': data, 'XDG_CACHE_HOME': os.path.join(home, 'cache'),
            'XDG_CONFIG_HOME': config, 'XDG_DATA_DIRS': system_data,
            'XDG_CONFIG_DIRS': os.path.join(home, 'system-config')}


def opened_files(home, count, timeout=xdesk.STEP_DEADLINE):
    """The files the fake default application was given, once there are `count` of them."""
    path = os.path.join(home, 'opened')
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                lines = f.read().splitlines()
            if len(lines) >= count:
                return lines
        time.sleep(0.2)
    return []


class Program:
    """One started program with its standard output read line by line."""

    def __init__(self, path, *args, data_home=None, env=None, stdout=subprocess.PIPE):
        self.home = data_home or tempfile.mkdtemp(prefix='tavrin-shell-test-')
        environment = dict(os.environ)
        environment.update(fake_desktop(self.home))
        environment.update(env or {})
        for key, value in list(environment.items()):
            if value is None:
                del environment[key]
        self.process = subprocess.Popen([path, *args], stdout=stdout, stderr=subprocess.PIPE,
                                        env=environment, cwd=self.home, text=True)
        self.lines = queue.Queue()
        self.stderr_text = ''
        if stdout == subprocess.PIPE:
            threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            for line in self.process.stdout:
                self.lines.put(line.rstrip('\n'))
        except ValueError:  # the test closed the pipe on purpose
            pass

    def report(self, timeout=xdesk.STEP_DEADLINE):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.5)
            except queue.Empty:
                if self.process.poll() is not None:
                    break
                continue
            if line.startswith('REPORT '):
                return json.loads(line[len('REPORT '):])
        raise AssertionError('no report; stderr:\n' + self.finish(5)[1])

    def finish(self, timeout=xdesk.STEP_DEADLINE):
        try:
            _, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, err = self.process.communicate()
        self.stderr_text += err or ''
        return self.process.returncode, self.stderr_text

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        return self.finish(10)


def windows_of(pid):
    """The windows titled like ours of process `pid`, once it has one."""
    return xdesk.wait_until(lambda: xdesk.windows_of(pid, TITLE),
                            what='the windows of ' + str(pid))


def window_facts(window):
    info = xdesk.run('xwininfo', '-id', str(window))
    hints = xdesk.run('xprop', '-id', str(window), 'WM_NORMAL_HINTS', '_NET_WM_ICON',
                      '_NET_WM_ALLOWED_ACTIONS')
    width = int(re.search(r'Width: (\d+)', info).group(1))
    height = int(re.search(r'Height: (\d+)', info).group(1))
    minimum = re.search(r'minimum size: (\d+) by (\d+)', hints)
    maximum = re.search(r'maximum size: (\d+) by (\d+)', hints)
    return {
        'size': (width, height),
        'minimum': tuple(map(int, minimum.groups())) if minimum else None,
        'maximum': tuple(map(int, maximum.groups())) if maximum else None,
        'icon': '_NET_WM_ICON(CARDINAL)' in hints,
        'actions': set(re.findall(r'_NET_WM_ACTION_(\w+)', hints)),
    }


class RealProgram(unittest.TestCase):
    def test_shows_one_focused_fixed_size_window_main_with_icon(self):
        agent = Program(AGENT)
        try:
            windows = windows_of(agent.process.pid)
            self.assertEqual(len(windows), 1)
            facts = window_facts(windows[0])
            self.assertEqual(facts['size'], (660, 560))
            # Not resizable: the window manager is told the one size it may have.
            self.assertEqual(facts['minimum'], (660, 560))
            self.assertEqual(facts['maximum'], (660, 560))
            self.assertTrue(facts['icon'])
            # The window manager offers the user minimising and closing (which the tray
            # behaviour turns into hiding); a fixed size leaves nothing to maximise.
            self.assertLessEqual({'MINIMIZE', 'CLOSE'}, facts['actions'])
            self.assertNotIn('MAXIMIZE_HORZ', facts['actions'])
            xdesk.wait_until(lambda: xdesk.active_window() == windows[0], what='window active')
            self.assertIsNone(agent.process.poll())
        finally:
            agent.stop()

    def test_a_second_start_is_a_second_process_with_its_own_window(self):
        first, second = Program(AGENT), Program(AGENT)
        try:
            self.assertEqual(len(windows_of(first.process.pid)), 1)
            self.assertEqual(len(windows_of(second.process.pid)), 1)
            self.assertIsNone(first.process.poll())
            self.assertIsNone(second.process.poll())
        finally:
            first.stop()
            second.stop()

    def test_without_a_display_it_ends_with_101_and_the_message(self):
        agent = Program(AGENT, env={'DISPLAY': None, 'WAYLAND_DISPLAY': None})
        code, err = agent.finish()
        self.assertEqual(code, 101)
        self.assertIn('error while running application: cannot open display', err)
        self.assertIn("thread 'main' failed at ", err)


class Probe(unittest.TestCase):
    def test_page_sees_the_bridge_the_served_files_and_the_grant(self):
        probe = Program(PROBE, 'checks')
        report = probe.report()
        early = report['early']
        self.assertEqual(early, {'type': 'object', 'frozen': True, 'coreFrozen': True,
                                 'parts': ['core', 'notification', 'opener'],
                                 'hasProcess': False})
        self.assertEqual(report['size'], {'innerWidth': 660, 'innerHeight': 560})
        self.assertEqual(report['origin'], ORIGIN)
        self.assertEqual(report['href'], ORIGIN + '/index.html')
        self.assertEqual(report['cspMeta'], 0)

        self.assertTrue(report['config']['ok'])
        self.assertEqual(report['configKeys'], ['url', 'key'])
        self.assertEqual(report['unknown'],
                         {'ok': False, 'type': 'string', 'error': 'Command Exit_App not found'})
        self.assertEqual(report['failing'],
                         {'ok': False, 'type': 'string', 'error': 'plain failure text'})
        self.assertEqual(report['title'], {'ok': True, 'value': TITLE})
        self.assertEqual(report['version'], {'ok': True, 'value': '1.0.2'})
        for key, name in (('setTitle', 'plugin:window|set_title'), ('appExit', 'plugin:app|exit'),
                          ('notify', 'plugin:notification|notify')):
            self.assertEqual(report[key], {'ok': False, 'type': 'string',
                                           'error': 'Command ' + name + ' not allowed by ACL'})
        self.assertEqual(report['openFile'], {'ok': False, 'type': 'string',
                                              'error': 'Not allowed to open url file:///etc/passwd'})
        self.assertFalse(report['unserialisable']['ok'])
        self.assertEqual(report['nulInMessage'], '{"ok":false,"error":"invalid bridge message"}')
        self.assertEqual(report['unserialisable']['type'], 'string')
        self.assertTrue(report['replaceRefused'])
        self.assertTrue(report['stillBridge'])

        page = report['page']
        self.assertEqual(page['status'], 200)
        self.assertEqual(page['allowOrigin'], ORIGIN)
        self.assertEqual(page['contentType'], 'text/javascript')
        self.assertIsNone(page['csp'])
        self.assertEqual(report['missing']['contentType'], 'text/html')
        self.assertEqual(report['missing']['allowOrigin'], ORIGIN)
        self.assertEqual(report['svg']['contentType'], 'image/svg+xml')
        self.assertTrue(report['popup'])

        after = probe.report()
        self.assertEqual(after, {'afterNavigation': ORIGIN + '/index.html'})
        code, err = probe.finish()
        self.assertEqual(code, 0, err)

    def test_frames_forms_refreshes_and_new_windows_never_leave_the_origin(self):
        requests = []

        class Recorder(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(('GET', self.path))
                self.send_response(200)
                self.send_header('Content-Type', 'text/html')
                self.end_headers()
                self.wfile.write(b'<p>elsewhere</p>')

            def do_POST(self):
                requests.append(('POST', self.path))
                self.do_GET()

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Recorder)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        elsewhere = 'http://127.0.0.1:%d' % server.server_address[1]

        probe = Program(PROBE, 'navigation', elsewhere)
        try:
            for attempt in ('iframe', 'formPost', 'formPostNewWindow', 'metaRefresh',
                            'blankLinkOwnOrigin'):
                self.assertEqual(probe.report(), {'attempt': attempt,
                                                  'href': ORIGIN + '/index.html'})
            self.assertEqual(probe.report(), {'done': True})
            self.assertEqual(requests, [])
            self.assertEqual(len(windows_of(probe.process.pid)), 1)
        finally:
            probe.stop()

    def test_local_storage_survives_a_restart(self):
        home = tempfile.mkdtemp(prefix='tavrin-shell-storage-')
        counters = []
        for _ in range(3):
            # The page writes and asks for the exit at once; the write still survives.
            probe = Program(PROBE, 'store-and-exit', data_home=home)
            counters.append(probe.report()['counter'])
            self.assertEqual(probe.finish()[0], 0)
        self.assertEqual(counters, [1, 2, 3])

    def test_script_dialogs_are_dialogs_of_the_window_under_its_title(self):
        probe = Program(PROBE, 'dialogs')
        try:
            main = xdesk.find_window(probe.process.pid, TITLE)
            # alert, confirm twice, prompt twice: the keys that answer each, in order.
            for keys in (['Return'], ['Return'], ['Escape'], ['End', 'space', 'R', 'a', 'o', 'Return'],
                         ['Escape']):
                dialog = xdesk.wait_until(
                    lambda: next((w for w in xdesk.windows_of(probe.process.pid, TITLE)
                                  if w != main), None), what='a dialog titled ' + TITLE)
                transient_for = xdesk.run('xprop', '-id', str(dialog), 'WM_TRANSIENT_FOR')
                self.assertEqual(int(transient_for.split('#')[1], 16), main)
                xdesk.activate(dialog)
                xdesk.run('xdotool', 'key', '--delay', '100', *keys)
                xdesk.wait_until(lambda: dialog not in xdesk.windows_of(probe.process.pid, TITLE),
                                 what='the dialog answered')
            self.assertEqual(probe.report(), {
                'alert': 'undefined', 'confirmAccepted': True, 'confirmDeclined': False,
                'promptAccepted': 'Asha Rao', 'promptDeclined': None})
            self.assertEqual(probe.finish()[0], 0)
        finally:
            probe.stop()

    def test_a_handler_that_throws_ends_the_program_with_101(self):
        probe = Program(PROBE, 'throw')
        code, err = probe.finish()
        self.assertEqual(code, 101)
        self.assertIn('probe handler threw', err)

    def test_a_failing_setup_hook_ends_the_program_with_101(self):
        probe = Program(PROBE, 'setup-fails')
        code, err = probe.finish()
        self.assertEqual(code, 101)
        self.assertIn('Failed to setup app: error encountered during setup hook: '
                      'no tray for the probe', err)

    def test_a_closed_output_pipe_does_not_kill_the_program(self):
        probe = Program(PROBE, 'checks', stdout=subprocess.PIPE)
        time.sleep(0.5)
        probe.process.stdout.close()  # the next report line meets a broken pipe
        code, err = probe.finish()
        self.assertEqual(code, 0, err)


def refused(key, command, reason=None):
    """The bridge's answer to a missing (no reason) or mismatched argument."""
    text = 'invalid args `%s` for command `%s`: ' % (key, command)
    text += reason or 'command %s missing required key %s' % (command, key)
    return {'ok': False, 'type': 'string', 'error': text}


def answered(value):
    return {'ok': True, 'value': value}


def failed(text):
    return {'ok': False, 'type': 'string', 'error': text}


class ProgramCommands(unittest.TestCase):
    """The program's command handler behind the real bridge in the real window: the answers the
    page gets for each call of probe.js's `programCalls`, in order."""

    def test_every_command_answers_the_page_exactly(self):
        home = tempfile.mkdtemp(prefix='tavrin-program-commands-')
        downloads = os.path.join(home, 'home', 'Downloads')
        os.makedirs(downloads)
        probe = Program(PROBE, 'program-commands', data_home=home,
                        env={'HOME': os.path.join(home, 'home')})
        report = probe.report()
        code, err = probe.finish()
        self.assertEqual(code, 0, err)

        start, resume = 'start_monitoring_with_credentials', 'resume_monitoring'
        notify, save = 'show_notification', 'save_and_open_document'
        saved = os.path.join(downloads, 'a_b_c_.txt')
        expected = [
            None,  # the backend settings, checked below
            answered(''),
            refused('employeeId', start),
            refused('employeeId', start, 'invalid type: integer `5`, expected a string'),
            # The page's 2.0 is the number 2: JSON has no separate integer type.
            refused('employeeId', start, 'invalid type: integer `2`, expected a string'),
            refused('employeeId', start, 'invalid type: floating point `1.5`, expected a string'),
            refused('employeeId', start, 'invalid type: null, expected a string'),
            refused('employeeId', start),  # undefined members are left out
            refused('employeeId', start, 'invalid type: sequence, expected a string'),
            refused('employeeId', start),
            answered(''),  # no refused call wrote the config file
            answered(None),
            answered(None),  # a second start changes nothing
            answered('e-"1\n'),
            refused('employeeId', resume, 'invalid type: boolean `true`, expected a string'),
            answered(None),
            answered(None),
            answered('e-"1\n'),  # resume leaves the config file alone
            answered(None),
            answered(''),
            answered(None),
            refused('title', notify),
            refused('body', notify, 'invalid type: map, expected a string'),
            answered(None),
            refused('filename', save),
            refused('bytes', save, 'invalid type: string "x", expected a sequence'),
            refused('bytes', save, 'invalid value: integer `256`, expected u8'),
            refused('bytes', save, 'invalid value: integer `-1`, expected u8'),
            refused('bytes', save, 'invalid type: floating point `1.5`, expected u8'),
            refused('bytes', save, 'invalid type: null, expected u8'),  # NaN is sent as null
            refused('bytes', save, 'invalid type: map, expected a sequence'),  # a typed array
            failed('Failed to create file: the file name is a reserved device name'),
            failed('Failed to create file: the file name consists only of dots and blanks'),
            answered(saved),
            answered(saved),
            failed('Command Exit_App not found'),
            failed('Command exit_app  not found'),
            answered(None),
        ]
        answers = report['answers']
        self.assertEqual(len(answers), len(expected))
        self.assertTrue(answers[0]['ok'])
        self.assertEqual(report['configKeys'], ['url', 'key'])
        for index, (answer, wanted) in enumerate(zip(answers[1:], expected[1:]), start=1):
            self.assertEqual(answer, wanted, 'call %d' % index)
        with open(saved, 'rb') as f:
            self.assertEqual(f.read(), b'\x01')  # saving the same name again replaced it
        self.assertFalse(os.path.exists(os.path.join(home, 'config.json')))
        # Each save opened the file, with the test's own default application.
        self.assertEqual(opened_files(home, 2), [saved, saved])


def tree(root):
    """Every entry under `root` (links not followed), with a file's content or a link's target."""
    entries = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                entries[relative] = ('link', os.readlink(path))
            elif os.path.isdir(path):
                entries[relative] = ('folder', None)
            else:
                with open(path, 'rb') as f:
                    entries[relative] = ('file', f.read())
    return entries


HINDI = '\u0935' * 88  # 268 bytes with ".pdf": longer than a file system takes
FITS = 'a' * 251  # 255 bytes with ".pdf": fits until numbered

# What each clicked name becomes in a folder where none of them is taken.
SAVED_NAMES = {
    'line\nfeed.pdf': 'linefeed.pdf', 'linked.pdf': 'linked.pdf', 'dangling.pdf': 'dangling.pdf',
    'plain.pdf': 'plain.pdf', 'cr\r\nlf.pdf': 'crlf.pdf', 'fresh.pdf': 'fresh.pdf',
    HINDI + '.pdf': '\u0935' * 83 + '.pdf', FITS + '.pdf': FITS + '.pdf', 'taken.pdf': 'taken.pdf',
    'detached\nproperty.pdf': 'detachedproperty.pdf',
    'detached\nattribute.pdf': 'detachedattribute.pdf',
    'shadow\nproperty.pdf': 'shadowproperty.pdf', 'shadow\nmarkup.pdf': 'shadowmarkup.pdf',
}


class Downloads(unittest.TestCase):
    """The page's browser-download fallback, in the real window: the agent's folder and name
    rules hold, links are never followed, nothing existing is replaced, and the page hears how
    each download ended."""

    def run_downloads(self, home, env, failed):
        probe = Program(PROBE, 'downloads', data_home=home, env=env)
        self.assertEqual(probe.report(), {'clicked': 14})
        # The page's script goes on after the downloads (a line feed once froze it), hears of
        # those that failed and of the name each other file got.
        report = probe.report()
        code, err = probe.finish()
        self.assertEqual(code, 0, err)
        self.assertEqual(report['stillRunning'], True)
        self.assertEqual(report['failed'], failed)
        return report['finished']

    def content(self, name):
        return ('file', ('content of ' + name).encode())

    def test_downloads_go_to_the_downloads_folder_under_free_names(self):
        home = tempfile.mkdtemp(prefix='tavrin-downloads-')
        user_home = os.path.join(home, 'home')
        downloads = os.path.join(user_home, 'Downloads')
        outside = os.path.join(home, 'outside')
        os.makedirs(downloads)
        os.makedirs(outside)
        with open(os.path.join(outside, 'target.pdf'), 'w') as f:
            f.write('outside')
        taken = ['taken.pdf'] + ['taken (%d).pdf' % n for n in range(1, 1000)]
        for name in ['plain.pdf', FITS + '.pdf'] + taken:
            with open(os.path.join(downloads, name), 'w') as f:
                f.write('existing')
        os.symlink(os.path.join(outside, 'target.pdf'), os.path.join(downloads, 'linked.pdf'))
        os.symlink(os.path.join(outside, 'nowhere.pdf'), os.path.join(downloads, 'dangling.pdf'))
        outside_before = tree(outside)
        downloads_before = tree(downloads)

        # Refused: NUL.txt; lost, since every numbered name is taken: taken.pdf.
        finished = self.run_downloads(home, {'HOME': user_home, 'TMPDIR': os.path.join(home, 'tmp')},
                                      failed=2)

        self.assertEqual(tree(outside), outside_before)
        self.assertEqual([name for name in tree(user_home) if not name.startswith('Downloads')],
                         [])
        added = {name: entry for name, entry in tree(downloads).items()
                 if downloads_before.get(name) != entry}
        numbered = {'linked.pdf': 'linked (1).pdf', 'dangling.pdf': 'dangling (1).pdf',
                    'plain.pdf': 'plain (1).pdf', FITS + '.pdf': 'a' * 247 + ' (1).pdf'}
        expected = {numbered.get(page_name, saved): self.content(page_name)
                    for page_name, saved in SAVED_NAMES.items() if page_name != 'taken.pdf'}
        self.assertEqual(added, expected)
        self.assertEqual(finished, sorted(expected))
        for name, entry in downloads_before.items():
            self.assertEqual(tree(downloads)[name], entry, name)
        self.assertFalse(os.path.exists(os.path.join(home, 'tmp')))

    def test_without_a_downloads_folder_they_go_to_the_temporary_directory(self):
        home = tempfile.mkdtemp(prefix='tavrin-downloads-')
        user_home = os.path.join(home, 'home')
        temporary = os.path.join(home, 'tmp')
        os.makedirs(user_home)
        os.makedirs(temporary)
        with open(os.path.join(user_home, 'plain.pdf'), 'w') as f:
            f.write('existing')
        home_before = tree(user_home)

        finished = self.run_downloads(home, {'HOME': user_home, 'TMPDIR': temporary}, failed=1)

        self.assertEqual(tree(user_home), home_before)
        expected = {saved: self.content(page_name) for page_name, saved in SAVED_NAMES.items()}
        self.assertEqual(tree(temporary), expected)
        self.assertEqual(finished, sorted(expected))


class SlowDownload(unittest.TestCase):
    """A download under way when the program is told to end, or ends fatally: its partial file
    goes with it, and a staging folder that an earlier run left behind is swept away at start."""

    def serve_a_download_that_never_ends(self):
        """The address of a download that sends a first part and is then held open."""
        release = threading.Event()

        class Slow(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header('Content-Type', 'application/pdf')
                self.send_header('Content-Length', str(10_000_000))
                self.end_headers()
                self.wfile.write(b'%' * 262144)
                self.wfile.flush()
                release.wait(120)  # held open: the download never finishes

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Slow)
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.addCleanup(release.set)
        return 'http://127.0.0.1:%d/slow.pdf' % server.server_address[1]

    def stale_staging_folder(self, folder):
        stale = os.path.join(folder, '.tavrin-download-stale')
        os.makedirs(stale)
        with open(os.path.join(stale, 'download'), 'w') as f:
            f.write('left by a killed run')
        return stale

    def wait_for_the_staged_download(self, downloads, stale):
        staged = None
        deadline = time.monotonic() + xdesk.STEP_DEADLINE
        while staged is None and time.monotonic() < deadline:
            for folder, _, files in os.walk(downloads):
                name = os.path.basename(folder)
                if name.startswith('.tavrin-download-') and name != os.path.basename(
                        stale) and any(
                        os.path.getsize(os.path.join(folder, f)) > 0 for f in files):
                    staged = folder
            time.sleep(0.1)
        self.assertIsNotNone(staged, 'the download never began')

    def test_an_exit_during_a_download_leaves_no_staging_folder(self):
        url = self.serve_a_download_that_never_ends()
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                home = tempfile.mkdtemp(prefix='tavrin-slow-download-')
                downloads = os.path.join(home, 'home', 'Downloads')
                stale = self.stale_staging_folder(downloads)

                probe = Program(PROBE, 'slow-download', url, data_home=home,
                                env={'HOME': os.path.join(home, 'home')})
                self.wait_for_the_staged_download(downloads, stale)
                self.assertFalse(os.path.exists(stale), 'the stale folder is swept at start')

                probe.process.send_signal(number)
                code, err = probe.finish()
                self.assertEqual(code, 0, err)
                self.assertEqual(os.listdir(downloads), [])

    def test_a_fatal_failure_during_a_download_leaves_no_staging_folder(self):
        url = self.serve_a_download_that_never_ends()
        home = tempfile.mkdtemp(prefix='tavrin-fatal-download-')
        downloads = os.path.join(home, 'home', 'Downloads')
        temporary = os.path.join(home, 'tmp')
        stale = self.stale_staging_folder(downloads)
        # Left when there was no Downloads folder yet: the temporary directory is swept as well.
        stale_in_temporary = self.stale_staging_folder(temporary)

        probe = Program(PROBE, 'slow-download', url, data_home=home,
                        env={'HOME': os.path.join(home, 'home'), 'TMPDIR': temporary})
        self.wait_for_the_staged_download(downloads, stale)
        self.assertFalse(os.path.exists(stale), 'the stale folder is swept at start')
        self.assertFalse(os.path.exists(stale_in_temporary), 'both download places are swept')

        probe.process.send_signal(signal.SIGUSR1)  # the probe's handler then fails fatally
        code, err = probe.finish()
        self.assertEqual(code, 101, err)
        self.assertIn('probe handler failed', err)
        self.assertEqual(os.listdir(downloads), [])


def main():
    global AGENT, PROBE
    AGENT, PROBE = sys.argv[1], sys.argv[2]
    return window_test_run.run_window_tests([sys.argv[0], *sys.argv[3:]])


if __name__ == '__main__':
    sys.exit(main())
