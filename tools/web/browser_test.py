#!/usr/bin/python3
"""Plays the web build in headless Chromium as a landscape phone, through the DevTools protocol.

Serves build/web on 127.0.0.1, emulates an 800x360 (x3) touch phone and goes as a player would,
with a screenshot at each step checked for a picture that is not one flat colour. Prints the time
from load to the title's first frame and the frame rate in Level 1.
"""
import argparse, base64, functools, http.server, json, os, shutil, socket, subprocess, sys, tempfile, threading, time
import urllib.request
import websocket

W, H, SCALE = 800, 360, 3


def serve(folder):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    def __init__(self, profile):
        flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--no-first-run', '--remote-debugging-port=0', '--user-data-dir=' + profile]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')
        self.proc = subprocess.Popen(['chromium'] + flags + ['about:blank'], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, 'DevToolsActivePort')
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            time.sleep(0.1)
        port = int(open(port_file).read().split()[0])
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json' % port))
        page = next(t for t in targets if t['type'] == 'page')
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=120)
        self.next_id = 0
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get('method') == 'Runtime.consoleAPICalled':
                text = ' '.join(str(a.get('value', '')) for a in msg['params']['args'])
                self.console.append((time.time(), text))
            elif msg.get('method') == 'Runtime.exceptionThrown':
                d = msg['params']['exceptionDetails']
                self.console.append((time.time(), 'exception: ' + d.get('exception', {}).get('description', d.get('text', ''))))
            if msg.get('id') == self.next_id:
                if 'error' in msg:
                    raise RuntimeError('%s: %s' % (method, msg['error']))
                return msg.get('result', {})

    def eval(self, expr):
        r = self.call('Runtime.evaluate', expression=expr, returnByValue=True, awaitPromise=True)
        return r.get('result', {}).get('value')

    def pump(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            self.eval('1')
            time.sleep(0.05)

    def wait_log(self, needle, timeout, since=0):
        end = time.time() + timeout
        while time.time() < end:
            for t, text in self.console[since:]:
                if needle in text:
                    return t
            self.pump(0.1)
        raise RuntimeError('no "%s" in the page log within %ds' % (needle, timeout))

    def touch(self, kind, points):
        self.call('Input.dispatchTouchEvent', type=kind,
                  touchPoints=[{'x': x, 'y': y, 'id': i} for i, (x, y) in points])

    def tap(self, x, y):
        self.touch('touchStart', [(0, (x, y))])
        self.pump(0.15)
        self.touch('touchEnd', [])
        self.pump(0.3)

    def shot(self, folder, name):
        data = base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])
        path = os.path.join(folder, name + '.png')
        open(path, 'wb').write(data)
        return path

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            self.proc.wait(10)


def blank(path):
    """True when the screenshot is one flat colour (nothing drawn)."""
    import zlib, struct
    data = open(path, 'rb').read()
    pos, chunks, w, h = 8, [], 0, 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        if kind == b'IHDR':
            w, h = struct.unpack('>II', data[pos + 8:pos + 16])
        if kind == b'IDAT':
            chunks.append(data[pos + 8:pos + 8 + n])
        pos += 12 + n
    raw = zlib.decompress(b''.join(chunks))
    stride = len(raw) // h
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(0, h, max(1, h // 40))]
    samples = {bytes(r[x:x + 3]) for r in rows for x in range(0, len(r) - 3, max(3, (len(r) // 60) // 3 * 3))}
    return len(samples) < 8


def game(x, y):
    """A point of the 2400x1080 game picture, given from its bottom-left, in the page's CSS pixels."""
    return x / SCALE, (1080 - y) / SCALE


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('shots')
    args = ap.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    server = serve(args.build)
    url = 'http://127.0.0.1:%d/?arg=--set&arg=AdsReadiness=never' % server.server_address[1]
    profile = tempfile.mkdtemp(prefix='ym-chromium-')
    browser = Browser(profile)
    failures = []

    def step(name):
        path = browser.shot(args.shots, name)
        ok = not blank(path)
        print('%-14s %s %s' % (name, 'drawn' if ok else 'BLANK', path))
        if not ok:
            failures.append(name)

    try:
        b = browser
        b.call('Runtime.enable')
        b.call('Page.enable')
        b.call('Emulation.setDeviceMetricsOverride', width=W, height=H, deviceScaleFactor=SCALE, mobile=True,
               screenOrientation={'type': 'landscapePrimary', 'angle': 90})
        b.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        start = time.time()
        b.call('Page.navigate', url=url)
        title = b.wait_log('scene: Title', 120)
        print('load to title: %.2f s' % (title - start))
        # The menus, tapped where their buttons are drawn.
        for x, y, name, scene in [(1200, 480, 'title', None), (1200, 480, 'how-to-drive', None),
                                  (1500, 268, 'consent', 'MainMenu'), (1200, 556, 'main-menu', 'VehicleSelection'),
                                  (1200, 136, 'garage', 'LevelSelection')]:
            b.pump(1.0)
            step(name)
            n = len(b.console)
            b.tap(*game(x, y))
            if scene:
                b.wait_log('scene: ' + scene, 60, n)
        b.pump(1.0)
        step('level-select')
        n = len(b.console)
        b.tap(*game(588, 655))  # the Level 1 button, first of the grid
        b.wait_log('scene: Level1', 120, n)
        b.pump(3.0)
        step('level-1')
        b.tap(*game(1200, 300))  # the start panel
        b.pump(1.0)
        fps = b.eval('new Promise(r => { let n = 0; const t0 = performance.now();'
                     ' (function f() { if (++n < 1e6 && performance.now() - t0 < 3000) requestAnimationFrame(f);'
                     ' else r(n * 1000 / (performance.now() - t0)); })(); })')
        print('level 1: %.1f frames per second' % fps)
        # One thumb on the wheel's hub (straight on), the other on the accelerator, until the bay holds the tractor.
        wheel, pedal = game(260, 255), game(2250, 190)
        n = len(b.console)
        b.touch('touchStart', [(1, wheel)])
        b.touch('touchStart', [(1, wheel), (2, pedal)])
        b.pump(0.5)
        step('driving')
        try:
            b.wait_log('Parked', 150, n)
        finally:
            b.touch('touchEnd', [])
        b.wait_log('scene: LevelComplete', 120, n)
        b.pump(2.0)
        step('complete')
        coins = b.eval('FS.readdir("/home/web_user/.local/share/yardmaster").join(",")')
        print('saves folder: %s' % coins)
        b.pump(3.0)  # the store's last copy to the browser's storage
        n = len(b.console)
        b.call('Page.reload')
        b.wait_log('scene: Title', 120, n)
        b.pump(1.0)
        saved = b.eval('(function(){ try { return FS.stat("/home/web_user/.local/share/yardmaster/prefs.sqlite").size; }'
                       ' catch (e) { return -1; } })()')
        print('after reload: the saves file holds %s bytes' % saved)
        step('reloaded')
        # The consent is kept: the title goes on to the main menu, whose counter shows the coins earned.
        b.wait_log('scene: MainMenu', 60, n)
        b.pump(1.5)
        step('menu-after-reload')
        if saved is None or saved <= 0:
            failures.append('saves after reload')
    except Exception as e:
        failures.append(str(e))
        try:
            step('failure')
        except Exception:
            pass
        for t, text in browser.console[-30:]:
            print('  page: ' + text[:200]) if text != 'Parked' else None
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print('%d passed, %d failed' % (1 if not failures else 0, 1 if failures else 0))
    if failures:
        print('web test failed: ' + '; '.join(failures))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
