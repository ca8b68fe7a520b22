#!/usr/bin/python3
"""Plays the web build in headless Chromium as a landscape phone, through the DevTools protocol.

Serves build/web on 127.0.0.1, emulates an 800x360 (x3) touch phone and goes as a player would,
with a screenshot at each step checked for a picture that is not one flat colour. Every wait is
for a state of the page (a line the game printed, frames drawn, a picture that changed), never a
fixed sleep, so a slow machine only takes longer. Also checks that the first tap resumes the
audio context and asks for the whole screen, that a copy of the saves the browser refuses is
reported at once, and that a reload keeps the coins earned. Prints the time from load to the
title's first frame and the frame rate in Level 1.
"""
import argparse, base64, functools, http.server, json, os, shutil, sqlite3, struct, subprocess, sys, tempfile
import threading, time, urllib.request, zlib
import websocket

W, H, SCALE = 800, 360, 3
SAVES = '/home/web_user/.local/share/yardmaster'

# Set before the page's own scripts run: a frame counter, and a record of the fullscreen and
# orientation-lock calls the first tap makes and how each ended.
PAGE_PROBE = r"""
window.ymFrames = 0;
(function count() { window.ymFrames++; requestAnimationFrame(count); })();
window.ymGestureCalls = [];
(function () {
  function record(name, promise) {
    ymGestureCalls.push(name);
    promise.then(function () { ymGestureCalls.push(name + ': done'); },
                 function (e) { ymGestureCalls.push(name + ': ' + e.name); });
    return promise;
  }
  var fullscreen = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function () { return record('requestFullscreen', fullscreen.apply(this, arguments)); };
  if (screen.orientation && screen.orientation.lock) {
    var lock = screen.orientation.lock.bind(screen.orientation);
    screen.orientation.lock = function (o) { return record('lock ' + o, lock(o)); };
  }
})();
"""

# Refuses every copy of the saves to the browser's storage, as a full storage would; reading
# stays. For each refusal, what the page printed while it was handled: the game's report.
REFUSE_COPIES = r"""
window.ymRealSyncfs = window.ymRealSyncfs || FS.syncfs;
window.ymRefusals = [];
FS.syncfs = function (populate, callback) {
  if (populate) return ymRealSyncfs.apply(FS, arguments);
  setTimeout(function () {
    var said = [], log = console.log;
    console.log = function () { said.push(Array.from(arguments).join(' ')); return log.apply(console, arguments); };
    try { callback(new Error('QuotaExceededError: the test refuses the copy')); } finally { console.log = log; }
    ymRefusals.push(said);
  }, 0);
};
"""
ALLOW_COPIES = 'FS.syncfs = ymRealSyncfs;'


class PageError(Exception):
    pass


def serve(folder):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def decode_png(data):
    """(width, height, bytes per pixel, rows of unfiltered pixel bytes) of an 8-bit RGB(A) PNG."""
    pos, idat, w, h, bpp = 8, [], 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour not in (2, 6):
                raise PageError('screenshot PNG of an unexpected kind (depth %d, colour type %d)' % (depth, colour))
            bpp = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat.append(body)
        pos += 12 + n
    raw = zlib.decompress(b''.join(idat))
    stride, rows, prev, i = w * bpp, [], bytearray(w * bpp), 0
    for _ in range(h):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], (prev[x - bpp] if x >= bpp else 0)
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def cells(png, nx=12, ny=4):
    """The mean colour of each cell of an nx x ny grid over the picture."""
    w, h, bpp, rows = decode_png(png)
    out = []
    for cy in range(ny):
        for cx in range(nx):
            total, n = [0, 0, 0], 0
            for y in range(cy * h // ny, (cy + 1) * h // ny):
                line = rows[y]
                for x in range(cx * w // nx, (cx + 1) * w // nx):
                    for k in range(3):
                        total[k] += line[x * bpp + k]
                    n += 1
            out.append(tuple(t / max(n, 1) for t in total))
    return out


def flat(png):
    """True when the picture is one flat colour (nothing drawn)."""
    w, h, bpp, rows = decode_png(png)
    colours = {bytes(rows[y][x * bpp:x * bpp + 3]) for y in range(0, h, max(1, h // 30))
               for x in range(0, w, max(1, w // 40))}
    return len(colours) < 8


def difference(a, b):
    """The largest change of one cell's mean colour channel, 0 to 255."""
    return max(abs(p - q) for ca, cb in zip(a, b) for p, q in zip(ca, cb))


def game(x, y):
    """A point of the 2400x1080 game picture, given from its bottom-left, in the page's CSS pixels."""
    return x / SCALE, (1080 - y) / SCALE


def region(x0, y0, x1, y1):
    """A box of the game picture, from its bottom-left, as a screenshot clip in CSS pixels."""
    return {'x': x0 / SCALE, 'y': (1080 - y1) / SCALE, 'width': (x1 - x0) / SCALE, 'height': (y1 - y0) / SCALE}


class Browser:
    def __init__(self, profile, log_path):
        flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--no-first-run', '--remote-debugging-port=0', '--user-data-dir=' + profile,
                 # As a phone's browser: sound only after a gesture of the player's.
                 '--autoplay-policy=document-user-activation-required']
        if os.geteuid() == 0:
            flags.append('--no-sandbox')
        self.log = open(log_path, 'wb')
        self.proc = subprocess.Popen(['chromium'] + flags + ['about:blank'], stdout=self.log, stderr=self.log)
        port_file = os.path.join(profile, 'DevToolsActivePort')
        end = time.time() + 60
        while not (os.path.exists(port_file) and open(port_file).read().strip()):
            if self.proc.poll() is not None or time.time() > end:
                raise PageError('chromium did not start (exit %s); its output is in %s' % (self.proc.poll(), log_path))
            time.sleep(0.1)
        port = int(open(port_file).read().split()[0])
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json' % port))
        page = next(t for t in targets if t['type'] == 'page')
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=120)
        self.next_id = 0
        self.console = []      # (seconds since the epoch, text) of every line the page printed
        self.exceptions = []   # uncaught errors of the page

    def _note(self, msg):
        if msg.get('method') == 'Runtime.consoleAPICalled':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in msg['params']['args'])
            self.console.append((msg['params'].get('timestamp', time.time() * 1000) / 1000, text))
        elif msg.get('method') == 'Runtime.exceptionThrown':
            d = msg['params']['exceptionDetails']
            text = d.get('exception', {}).get('description', d.get('text', ''))
            self.exceptions.append(text)
            self.console.append((time.time(), 'exception: ' + text))

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            msg = json.loads(self.ws.recv())
            self._note(msg)
            if msg.get('id') == self.next_id:
                if 'error' in msg:
                    raise PageError('%s: %s' % (method, msg['error']))
                return msg.get('result', {})

    def listen(self, seconds):
        """Reads what the page says for a while, asking nothing (also while it navigates)."""
        end = time.time() + seconds
        try:
            while time.time() < end:
                self.ws.settimeout(max(0.01, end - time.time()))
                self._note(json.loads(self.ws.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.ws.settimeout(120)

    def eval(self, expr):
        r = self.call('Runtime.evaluate', expression=expr, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in r:
            raise PageError('the page could not evaluate %s: %s' % (expr[:60], r['exceptionDetails'].get('text')))
        return r.get('result', {}).get('value')

    def wait(self, check, timeout, what):
        """Polls `check` (the page's messages read in between) until it gives something true."""
        end = time.time() + timeout
        while True:
            value = check()
            if value:
                return value
            if time.time() > end:
                raise PageError('waited %d s for %s' % (timeout, what))
            self.listen(0.05)

    def wait_log(self, needle, timeout, since=0):
        def seen():
            return next((t for t, text in self.console[since:] if needle in text), None)
        return self.wait(seen, timeout, '"%s" in the page log' % needle)

    def frames(self):
        return self.eval('window.ymFrames') or 0

    def wait_frames(self, n, timeout=60):
        """Until the page has drawn n more frames."""
        target = self.frames() + n
        self.wait(lambda: self.frames() >= target, timeout, '%d frames' % n)

    def touch(self, kind, points):
        self.call('Input.dispatchTouchEvent', type=kind,
                  touchPoints=[{'x': x, 'y': y, 'id': i} for i, (x, y) in points])

    def tap(self, x, y):
        """A finger down for a few frames, then up, so the game sees both in frames of their own."""
        self.touch('touchStart', [(0, (x, y))])
        self.wait_frames(3)
        self.touch('touchEnd', [])
        self.wait_frames(3)

    def picture(self, clip=None, scale=1.0):
        params = {'format': 'png'}
        if clip:
            params['clip'] = dict(clip, scale=scale)
        return base64.b64decode(self.call('Page.captureScreenshot', **params)['data'])

    def small(self, clip=None):
        """A small screenshot, quick to read, of the page or of a clip of it."""
        return self.picture(clip or {'x': 0, 'y': 0, 'width': W, 'height': H}, 0.1 if not clip else 0.25)

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
            self.log.close()


def saved_ints(browser, folder):
    """The integer entries of the game's saves file as the page holds it (empty when there is none)."""
    data = browser.eval('(function(){ try { return Array.from(FS.readFile("%s/prefs.sqlite")); }'
                        ' catch (e) { return null; } })()' % SAVES)
    if not data:
        return {}
    path = os.path.join(folder, 'prefs-copy.sqlite')
    open(path, 'wb').write(bytes(data))
    db = sqlite3.connect(path)
    try:
        return dict(db.execute('SELECT key, int_value FROM prefs WHERE int_value IS NOT NULL'))
    finally:
        db.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('shots')
    args = ap.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    server = serve(args.build)
    url = 'http://127.0.0.1:%d/?arg=--set&arg=AdsReadiness=never' % server.server_address[1]
    profile = tempfile.mkdtemp(prefix='ym-chromium-')
    failures, notes = [], []
    browser = None

    def step(name, timeout=60):
        """The picture of this step, once it is drawn, kept for whoever looks into a failure."""
        try:
            browser.wait(lambda: not flat(browser.small()), timeout, 'a picture on ' + name)
            ok = True
        except PageError:
            ok = False
        path = os.path.join(args.shots, name + '.png')
        open(path, 'wb').write(browser.picture())
        print('%-18s %s %s' % (name, 'drawn' if ok else 'BLANK', path))
        if not ok:
            failures.append(name + ' stayed blank')

    def settled(box, name, timeout=30):
        """The picture in `box` once it holds still over a few frames (a fade has ended)."""
        last = [cells(browser.small(box))]

        def still():
            browser.wait_frames(3)
            now = cells(browser.small(box))
            calm, last[0] = difference(now, last[0]) <= 6, now
            return calm
        browser.wait(still, timeout, 'the picture on %s to hold still' % name)
        return last[0]

    def tap_until_changed(point, box, name, tries=3, timeout=20):
        """Taps until the picture in `box` changes: a tap the game did not take yet is tapped again."""
        before = settled(box, name)
        for _ in range(tries):
            browser.tap(*point)
            try:
                browser.wait(lambda: difference(cells(browser.small(box)), before) > 24, timeout,
                             'the tap on %s to change the picture' % name)
                return
            except PageError:
                pass
        raise PageError('%d taps at %s on %s changed nothing there' % (tries, point, name))

    def tap_for_scene(point, scene, name, timeout=120):
        n = len(browser.console)
        browser.tap(*point)
        browser.wait_log('scene: ' + scene, timeout, n)

    try:
        browser = b = Browser(profile, os.path.join(args.shots, 'chromium.log'))
        b.call('Runtime.enable')
        b.call('Page.enable')
        b.call('Page.addScriptToEvaluateOnNewDocument', source=PAGE_PROBE)
        b.call('Emulation.setDeviceMetricsOverride', width=W, height=H, deviceScaleFactor=SCALE, mobile=True,
               screenOrientation={'type': 'landscapePrimary', 'angle': 90})
        b.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        start = time.time()
        b.call('Page.navigate', url=url)
        title = b.wait_log('scene: Title', 120)
        print('load to title: %.2f s' % (title - start))

        # Before any gesture the sound waits, suspended; the first tap resumes it and asks for the screen.
        audio = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null'
        before_tap = b.wait(lambda: b.eval(audio), 60, 'the game to open its sound')
        step('title')
        panel = region(700, 780, 1700, 930)  # the tutorial's and the consent's headings
        tap_until_changed(game(1200, 480), panel, 'the first tutorial panel')
        try:
            after_tap = b.wait(lambda: b.eval(audio) == 'running' and 'running', 10, 'the sound to run')
        except PageError:
            after_tap = b.eval(audio)
        print('audio context: %s before the first tap, %s after it' % (before_tap, after_tap))
        if after_tap != 'running':
            failures.append('the audio context is %s after the first tap' % after_tap)
        if before_tap != 'suspended':
            notes.append('the audio context was %s before any gesture (the browser allowed sound at once)' % before_tap)
        try:
            calls = b.wait(lambda: [c for c in b.eval('ymGestureCalls') if ':' in c] and b.eval('ymGestureCalls'),
                           10, 'the fullscreen request to end')
        except PageError:
            calls = b.eval('ymGestureCalls')
        print('first tap asked: %s' % ', '.join(calls))
        if 'requestFullscreen' not in calls:
            failures.append('the first tap did not ask for fullscreen')
        elif 'requestFullscreen: done' in calls and not any(c.startswith('lock landscape') for c in calls):
            failures.append('the first tap got fullscreen but did not ask for the landscape lock')

        step('how-to-drive')
        tap_until_changed(game(1200, 480), panel, 'the second tutorial panel')
        step('consent')
        # The consent's write reaches the browser's storage through a copy the test refuses:
        # the game says so at once, before any later write.
        b.eval(REFUSE_COPIES)
        tap_for_scene(game(1500, 268), 'MainMenu', 'the consent')
        refusals = b.wait(lambda: b.eval('ymRefusals'), 30, 'the copy of the consent to be refused')
        b.eval(ALLOW_COPIES)
        report = [line for line in refusals[0] if line.startswith('Prefs: could not save')]
        print('refused copy of the saves: %s' % (report[0] if report else 'NOT REPORTED when it was refused'))
        if not report:
            failures.append('a refused copy of the saves was not reported when it was refused')
        n = len(b.console)
        step('main-menu')
        tap_for_scene(game(1200, 556), 'VehicleSelection', 'the main menu')
        step('garage')
        tap_for_scene(game(1200, 136), 'LevelSelection', 'the garage')
        step('level-select')
        tap_for_scene(game(588, 655), 'Level1', 'the Level 1 button')  # first of the grid
        step('level-1')
        b.wait_log('Prefs: saving to', 60, n)  # the first copy that works after the refused one says so
        tap_until_changed(game(1200, 300), region(900, 750, 1500, 850), 'the start panel')

        f0, t0 = b.frames(), time.time()
        b.wait(lambda: time.time() - t0 >= 3, 10, 'three seconds of Level 1')
        fps = (b.frames() - f0) / (time.time() - t0)
        print('level 1: %.1f frames per second' % fps)
        # One thumb on the wheel's hub (straight on), the other on the accelerator, until the bay holds the tractor.
        wheel, pedal = game(260, 255), game(2250, 190)
        coins_before = saved_ints(b, args.shots).get('TotalCoins', 0)
        n = len(b.console)
        b.touch('touchStart', [(1, wheel)])
        b.touch('touchStart', [(1, wheel), (2, pedal)])
        b.wait_frames(5)
        step('driving')
        try:
            b.wait_log('Parked', 150, n)
        finally:
            b.touch('touchEnd', [])
        b.wait_log('scene: LevelComplete', 120, n)
        step('complete')
        b.wait(lambda: b.eval('!Module.ymSyncing && !Module.ymSyncAgain'), 30, 'the last copy of the saves to end')
        coins = saved_ints(b, args.shots).get('TotalCoins', 0)
        print('coins: %d before Level 1, %d after it' % (coins_before, coins))
        if coins <= coins_before:
            failures.append('Level 1 earned no coins (%d before, %d after)' % (coins_before, coins))
        n = len(b.console)
        b.call('Page.reload')
        b.wait_log('scene: Title', 120, n)
        step('reloaded')
        # The consent is kept: the title goes on to the main menu, whose counter shows the coins earned.
        b.wait_log('scene: MainMenu', 60, n)
        reloaded = saved_ints(b, args.shots).get('TotalCoins', 0)
        print('after reload: %d coins saved' % reloaded)
        if reloaded != coins:
            failures.append('the reload has %d coins, not the %d earned' % (reloaded, coins))
        step('menu-after-reload')
        if b.exceptions:
            failures.append('the page threw: ' + '; '.join(e.splitlines()[0] for e in b.exceptions[:3]))
    except Exception as e:
        failures.append(str(e))
        if browser:
            try:
                open(os.path.join(args.shots, 'failure.png'), 'wb').write(browser.picture())
                print('the page at the failure: ' + os.path.join(args.shots, 'failure.png'))
            except Exception:
                pass
            print('the page\'s last lines:')
            last = []  # runs of the same line (a state said every frame) shown once, with their count
            for t, text in browser.console:
                if last and last[-1][0] == text:
                    last[-1][1] += 1
                else:
                    last.append([text, 1])
            for text, count in last[-30:]:
                print('  page: ' + text[:200] + (' (%d times)' % count if count > 1 else ''))
    finally:
        if browser:
            browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    for note in notes:
        print('note: ' + note)
    print('%d passed, %d failed' % (1 if not failures else 0, 1 if failures else 0))
    if failures:
        print('web test failed: ' + '; '.join(failures))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
