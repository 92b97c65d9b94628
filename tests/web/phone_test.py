#!/usr/bin/env python3
"""The web build on a phone-shaped screen (390x844 CSS pixels at 3x, touch only), driven over the
DevTools protocol of Debian's headless Chromium, step by step:

  a fresh visit draws the island, and nothing complains on the console before the first touch;
  a tap on the gear opens settings, and the tap starts the sound;
  a drag walks the player onto the first mine's zone (the camera follows) and standing there buys
  it, which is heard (the page counts the non-silent buffers the game fills);
  a reload keeps the money; with the server stopped and the network off, the page still starts
  from its offline copy and keeps the money; fresh browsers given a damaged scene, or refused a
  WebGL 2 context, show on the loading screen what went wrong (after the logo, for the island).

  phone_test.py SITE_DIR [--measure N] [--save-dir DIR]

--measure N loads the page N more times from the cache and N times fresh, prints the medians of
the first drawn frame and stops there (the fresh visits clear the saves); --scale S sets the
screen's pixels per CSS pixel (3 by default; the page draws at 2 at most); --save-dir DIR puts that data folder's saves into the browser first (for the
frame rate of a bought-out island, held for 10 s). Every wait is for a condition, with a time limit;
a failure names its step and prints the page's log. Exit 0 when every step passed."""
import argparse
import base64
import json
import os
import queue
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
W, H, SCALE = 390, 844, 3

# A phone's browser starts audio only inside the player's activation (a touch end, a click, a key;
# not a touch start). Headless Chromium lets every page play, so the page gets that rule here:
# a context starts suspended and resume() works only while the page has transient activation.
PHONE_AUDIO_RULE = """(() => {
  const Real = window.AudioContext;
  if (!Real) return;
  window.AudioContext = class extends Real {
    constructor(o) { super(o); super.suspend(); }
    resume() {
      if (!navigator.userActivation.isActive)
        return Promise.reject(new DOMException("no user activation", "NotAllowedError"));
      return super.resume();
    }
  };
})();"""


class StepFailed(Exception):
    pass


class Page:
    """One Chromium with one page, over its DevTools socket. A reader thread sorts the answers from
    the events, so a call waits only for its own answer (and fails clearly when none comes)."""

    def __init__(self, profile):
        # GL through SwiftShader, for WebGL and for the compositor alike, as a phone's browser puts
        # both on its GPU. (--disable-gpu would composite in software: every WebGL frame read back
        # to the CPU, a path no phone takes, costing this machine several milliseconds a frame.)
        flags = ["--headless", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 f"--user-data-dir={profile}",
                 f"--window-size={W},{H}", "--hide-scrollbars", "--remote-debugging-port=0", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")
        self.browser = subprocess.Popen(["chromium"] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        port = None
        deadline = time.time() + 30
        while time.time() < deadline and self.browser.poll() is None:
            try:
                port = open(port_file).read().split()[0]
                targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json", timeout=5))
                page = next(t for t in targets if t["type"] == "page")
                break
            except (OSError, IndexError, StopIteration, ValueError):
                port = None
                time.sleep(0.1)
        if port is None:
            raise StepFailed("Chromium did not open its DevTools port within 30 s")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=None)
        self.next_id = 0
        self.answers = {}
        self.events = queue.Queue()
        self.lock = threading.Condition()
        self.closed = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            while True:
                m = json.loads(self.ws.recv())
                if "id" in m:
                    with self.lock:
                        self.answers[m["id"]] = m
                        self.lock.notify_all()
                else:
                    self.events.put(m)
        except Exception:
            with self.lock:
                self.closed = True
                self.lock.notify_all()

    def call(self, method, timeout=20, **params):
        with self.lock:
            self.next_id += 1
            i = self.next_id
        self.ws.send(json.dumps({"id": i, "method": method, "params": params}))
        deadline = time.time() + timeout
        with self.lock:
            while i not in self.answers:
                if self.closed:
                    raise StepFailed(f"the browser went away during {method}")
                left = deadline - time.time()
                if left <= 0:
                    raise StepFailed(f"no answer to {method} within {timeout} s")
                self.lock.wait(left)
            m = self.answers.pop(i)
        if "error" in m:
            raise StepFailed(f"{method}: {m['error']}")
        return m.get("result", {})

    def eval(self, expr, timeout=20):
        try:
            r = self.call("Runtime.evaluate", timeout=timeout, expression=expr, returnByValue=True, awaitPromise=True)
        except StepFailed as e:
            # Asked while the page was being replaced: no answer yet, as a wait sees it.
            if "navigated or closed" in str(e) or "context was destroyed" in str(e):
                return None
            raise
        if "exceptionDetails" in r:
            raise StepFailed(f"{expr}: {r['exceptionDetails'].get('text')} {r['result'].get('description', '')}")
        return r.get("result", {}).get("value")

    def drain(self):
        out = []
        while True:
            try:
                out.append(self.events.get_nowait())
            except queue.Empty:
                return out

    def wait(self, what, cond, timeout=30, every=0.05):
        """Polls cond() until it returns something truthy; fails with `what` after timeout."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            last = cond()
            if last:
                return last
            if self.eval("window.iceCannotRun || null"):
                raise StepFailed(f"{what}: the page says it cannot run: {self.eval('window.iceCannotRun')}")
            time.sleep(every)
        raise StepFailed(f"{what}: not within {timeout} s (last seen: {last!r})")

    def probe(self, path=""):
        return self.eval(f"window.iceProbe ? window.iceProbe({json.dumps(path)}) : null")

    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 8, "radiusY": 8, "force": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def log(self):
        try:
            return self.eval("document.getElementById('log') ? document.getElementById('log').textContent : ''", timeout=5) or ""
        except StepFailed:
            return "(the page did not answer)"

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.browser.terminate()
        try:
            self.browser.wait(10)
        except subprocess.TimeoutExpired:
            self.browser.kill()


class Server:
    def __init__(self, site, work):
        port_file = os.path.join(work, "port")
        self.log = os.path.join(work, "server.log")
        self.proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "serve-web"), "--port", "0",
                                      "--dir", site, "--port-file", port_file],
                                     stdout=subprocess.DEVNULL, stderr=open(self.log, "w"))
        deadline = time.time() + 20
        while not os.path.exists(port_file):
            if time.time() > deadline or self.proc.poll() is not None:
                raise StepFailed("scripts/serve-web did not start; see server.log")
            time.sleep(0.05)
        self.url = f"http://127.0.0.1:{open(port_file).read()}/"

    def bytes_sent(self):
        # serve-web logs each answer with the size of its body.
        total = 0
        for line in open(self.log):
            size = line.rsplit(" ", 1)[-1].strip()
            total += int(size) if size.isdigit() else 0
        return total

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def start_page(page, url, what):
    """Navigates (or reloads when url is None) and waits for the game's first drawn frame."""
    page.eval("window.iceFirstFrameMs = undefined, 0")
    if url:
        page.call("Page.navigate", url=url)
    else:
        page.call("Page.reload", ignoreCache=False)
    return page.wait(f"{what}: the first frame", lambda: page.eval("window.iceFirstFrameMs || null"), timeout=60)


def island_up(page, what):
    return page.wait(f"{what}: the island with its player and wallet",
                     lambda: (lambda p: p if p and p.get("object") and "minesBought" in p["game"] else None)(
                         page.probe("/Player")), timeout=40)


def centre(rect):
    return rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2


# A browser that has WebGL 2 but will not give the game a context (a blocked driver, say).
NO_WEBGL2_CONTEXT = """(() => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return type === "webgl2" ? null : get.call(this, type, ...rest);
  };
})();"""

# Fresh browsers whose game cannot start or stops: what they meet (a file of the data package damaged
# on the way, or a script run before the page's own), whether the logo is drawn first, and the words
# the loading screen must show then instead of a black or frozen page.
REFUSALS = [
    ("a damaged copy of the island's scene", "/assets/scenes/island.json", None, True,
     ["The game stopped:", "island.json"]),
    ("a damaged copy of the logo's scene", "/assets/scenes/logo.json", None, False,
     ["The game stopped:", "logo.json"]),
    ("a browser that gives the game no WebGL 2 context", None, NO_WEBGL2_CONTEXT, False,
     ["This browser can't run Ice Island:", "WebGL 2 context"]),
]


def refused_start(site, server, work, case):
    what, damaged, script, drawn, words = case
    body = None
    if damaged:
        listing = open(os.path.join(site, "ice-island.js")).read()
        m = re.search(r'"filename":"%s","start":(\d+)' % re.escape(damaged), listing)
        if not m:
            raise StepFailed(f"ice-island.js lists no {damaged} in its data package")
        data = bytearray(open(os.path.join(site, "ice-island.data"), "rb").read())
        data[int(m.group(1))] = ord("]")  # in place of the scene's opening brace
        body = base64.b64encode(bytes(data)).decode()
    page = Page(os.path.join(work, "profile-" + re.sub(r"\W+", "-", what)))
    try:
        page.call("Page.enable")
        page.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=SCALE, mobile=True)
        if script:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=script)
        if body:
            page.call("Fetch.enable", patterns=[{"urlPattern": "*ice-island.data", "requestStage": "Request"}])
        page.call("Page.navigate", url=server.url)
        served = [0]

        def stopped():
            for e in page.drain():
                if e["method"] == "Fetch.requestPaused":
                    served[0] += 1
                    page.call("Fetch.fulfillRequest", requestId=e["params"]["requestId"], responseCode=200,
                              responseHeaders=[{"name": "Content-Type", "value": "application/octet-stream"}], body=body)
            return page.eval("window.iceCannotRun || null")
        deadline = time.time() + 60
        why = None
        while time.time() < deadline and not why:
            why = stopped()
            time.sleep(0.05)
        if body and not served[0]:
            raise StepFailed("the page never asked for ice-island.data")
        if not why:
            raise StepFailed("the page did not stop within 60 s; its log:\n" + page.log())
        shown = page.eval("getComputedStyle(document.getElementById('loading')).display !== 'none' && "
                          "document.getElementById('what').textContent") or ""
        if bool(page.eval("window.iceFirstFrameMs || null")) != drawn:
            raise StepFailed(f"the logo was {'not ' if drawn else ''}drawn before the page said: {shown!r}")
        if not all(w in shown for w in words):
            raise StepFailed(f"the loading screen says {shown!r}, not {' ... '.join(words)}")
        print(f"web-test:   {what}: {shown[:120]}")
    finally:
        page.close()


def frame_rate(page, what):
    """Frames a second over 10 s, and where a frame's time went. Reported, never judged: headless
    Chromium draws WebGL with SwiftShader on this machine's shared CPU. The game's callback (its own
    work, gathering the scene, the GL calls) is what a phone's CPU carries too; the rest of the
    interval is the browser compositing and rasterising the GL calls, which a phone's GPU does.
    The 10 s start once the page has kept its drawing resolution for 3 s (or after 20 s), as a
    player meets it after the first seconds."""
    settled = page.eval("""new Promise(r => { const t0 = performance.now(); let seen = iceResolution().changes, since = t0;
        (function f(t) { const c = iceResolution().changes; if (c !== seen) { seen = c; since = t; }
          if (t - since >= 3000 || t - t0 >= 20000) r(t - since >= 3000); else requestAnimationFrame(f); })(t0); })""",
                        timeout=40)
    w0 = page.probe()["work"]
    # A frame counts as missed when it comes more than half an interval late (over 25 ms at 60 Hz).
    fps = page.eval("""new Promise(r => { let n = 0, worst = 0, missed = 0, last = performance.now(); const t0 = last;
        (function f(t) { n++; worst = Math.max(worst, t - last); if (t - last > 25) missed++; last = t;
          if (t - t0 < 10000) requestAnimationFrame(f); else r([n / ((t - t0) / 1000), worst, missed]); })(t0); })""", timeout=40)
    w1 = page.probe()["work"]
    n = max(1, w1["frames"] - w0["frames"])
    per = {k: (w1[k] - w0[k]) / n for k in ("step", "game", "collect", "draw")}
    interval = 1000 / fps[0]
    canvas = page.eval("(c => [c.width, c.height])(document.getElementById('canvas'))")
    res = page.eval("window.iceResolution ? iceResolution() : null") or {}
    return {
        f"{what}: frames a second over 10 s, drawn at {canvas[0]}x{canvas[1]}": round(fps[0], 1),
        "  longest frame (ms)": round(fps[1], 1),
        "  frames missed (later than 25 ms)": fps[2],
        "  drawing pixels per CSS pixel at the end (the page lowers it while frames miss their time)":
            f"{res.get('ratio')} after {res.get('changes')} changes since the first frame"
            + ("" if settled else " (still changing after 20 s)"),
        "  the game's callback per frame (ms; a phone's CPU carries this)":
            f"{per['step']:.1f} (game {per['game']:.1f}, gathering the scene {per['collect']:.1f}, "
            f"GL calls {per['draw']:.1f})",
        "  the rest of the interval (ms; the browser and SwiftShader's raster, a phone's GPU does this)":
            f"{max(0.0, interval - per['step']):.1f} of {interval:.1f}",
    }


def run(site, work, measure, save_dir):
    figures = {}
    server = Server(site, work)
    page = Page(os.path.join(work, "profile"))
    current = ["start"]
    try:
        def step(name):
            current[0] = name
            print(f"web-test: {name}", flush=True)

        step("a fresh visit on a phone screen draws a frame")
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call("Log.enable")
        page.call("Network.enable")
        page.call("Network.setCacheDisabled", cacheDisabled=False)
        page.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=SCALE, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=PHONE_AUDIO_RULE)
        page.drain()
        figures["first visit: first frame (ms)"] = start_page(page, server.url, "fresh visit")

        step("the island comes up, with nothing on the console before the first touch")
        island_up(page, "fresh visit")
        events = page.drain()
        # Errors, and any word about vibrating (a browser blocks it before the first touch).
        complaints = [e["params"]["entry"]["text"] for e in events if e["method"] == "Log.entryAdded"
                      and (e["params"]["entry"]["level"] == "error" or "vibrate" in e["params"]["entry"]["text"])]
        complaints += [" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"])
                       for e in events if e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] == "error"]
        if complaints:
            raise StepFailed("the console complained before the first touch: " + " | ".join(complaints[:5]))
        if page.eval("window.iceAudio().state") == "running":
            raise StepFailed("the sound ran before any touch: the test cannot tell whether a tap starts it")

        step("a tap on the gear opens settings")
        gear = page.wait("the gear on the screen", lambda: (page.probe("/UI/Settings/Gear").get("object") or {}).get("css"))
        if gear["width"] < 44 or gear["height"] < 44:
            raise StepFailed(f"the gear is {gear['width']:.0f}x{gear['height']:.0f} CSS px, under 44")
        page.tap(*centre(gear))
        page.wait("the settings panel shown", lambda: page.probe("/UI/Settings/Panel")["object"]["active"])
        page.screenshot(os.path.join(work, "settings.png"))

        step("the tap started the sound")
        page.wait("the audio context running", lambda: page.eval("window.iceAudio().state") == "running", timeout=10)

        step("a tap on Close closes settings")
        close = page.probe("/UI/Settings/Panel/Close")["object"]["css"]
        page.tap(*centre(close))
        page.wait("the settings panel hidden", lambda: not page.probe("/UI/Settings/Panel")["object"]["active"])

        step("a drag walks the player onto the first mine's zone, and the camera follows")
        before = page.probe("/Mines/Mine1/Zone")
        zone_z = before["object"]["position"][2]
        start_money = before["game"]["money"]
        player0 = page.probe("/Player")["object"]["position"]
        camera0 = before["camera"]
        loud0 = page.eval("window.iceAudio().loudBuffers")
        x, y = W / 2, H * 0.7
        seen = []

        def player_z():
            z = page.probe("/Player")["object"]["position"][2]
            seen.append(round(z, 2))
            return z

        def standing():
            # The same place in two probes three frames apart.
            a = page.probe("/Player")
            page.wait("three frames", lambda: page.probe()["frame"] >= a["frame"] + 3, timeout=10, every=0.02)
            b = page.probe("/Player")
            return b["object"]["position"] if b["object"]["position"] == a["object"]["position"] else None

        def push(up):
            # One short push: press, move up or down the screen, let go. The game takes a press and
            # its release in different frames, so this walks a frame or two.
            page.touch("touchStart", x, y)
            page.touch("touchMove", x, y - 80 if up else y + 80)
            page.touch("touchEnd")

        try:
            # Held up the screen (forward on the island) most of the way; the finger keeps moving a
            # little so the joystick stays held.
            page.touch("touchStart", x, y)
            for i in range(1, 9):
                page.touch("touchMove", x, y - 10 * i)
            wobble = [0]

            def far_enough():
                wobble[0] ^= 1
                page.touch("touchMove", x + wobble[0], y - 80)
                return player_z() >= zone_z - 3
            page.wait("the player near the zone", far_enough, timeout=20)
            page.touch("touchEnd")
            # Then short pushes, each after the player stands, until it stands on the zone.
            for _ in range(40):
                player1 = page.wait("the player standing still", standing, timeout=10)
                seen.append(round(player1[2], 2))
                if abs(player1[2] - zone_z) < 0.8:
                    break
                push(up=player1[2] < zone_z)
            else:
                raise StepFailed("the player did not come to stand on the zone")
        except StepFailed as e:
            raise StepFailed(f"{e}; the player's z went {seen[:3]} ... {seen[-6:]}, the zone's is {zone_z}")
        camera1 = page.probe()["camera"]
        if abs(camera1[2] - camera0[2]) < 1:
            raise StepFailed(f"the camera did not follow: {camera0} -> {camera1}")
        print(f"web-test:   player z {player0[2]:.1f} -> {player1[2]:.1f}, camera z {camera0[2]:.1f} -> {camera1[2]:.1f}")

        step("standing on the zone buys the mine, and the purchase is heard")
        bought = page.wait("the first mine bought", lambda: (lambda g: g if g.get("minesBought", 0) >= 1 else None)(
            page.probe()["game"]), timeout=20)
        money = bought["money"]
        if money >= start_money:
            raise StepFailed(f"the money did not go down: {start_money} -> {money}")
        page.wait("non-silent sound from the game", lambda: page.eval("window.iceAudio().loudBuffers") > loud0, timeout=10)
        page.wait("the save copied to IndexedDB", lambda: page.eval("window.iceSavesStored || 0") >= 1, timeout=20)
        page.screenshot(os.path.join(work, "bought.png"))

        step("a reload keeps the money")
        page.wait("the offline copy installed", lambda: page.eval(
            "navigator.serviceWorker.ready.then(r => !!r.active && caches.keys()).then(k => k && k.some(n => n.startsWith('ice-island-')))"),
            timeout=30)
        figures["first visit: bytes sent by the server, the offline copy's install included"] = server.bytes_sent()
        figures["from the cache: first frame (ms)"] = start_page(page, None, "reload")
        got = island_up(page, "reload")["game"]
        if got["money"] != money or got.get("minesBought", 0) < 1:
            raise StepFailed(f"after the reload: money {got['money']}, mines {got.get('minesBought')}; before: money {money}")
        if not page.eval("!!navigator.serviceWorker.controller"):
            raise StepFailed("the reloaded page is not served by the offline worker")

        if measure:
            step(f"the first frame, {measure} times from the cache and {measure} times fresh")
            cached = [start_page(page, None, "reload") for _ in range(measure)]
            fresh = []
            for _ in range(measure):
                page.call("Storage.clearDataForOrigin", origin=server.url.rstrip("/"), storageTypes="all")
                page.call("Network.clearBrowserCache")
                fresh.append(start_page(page, server.url, "fresh visit"))
            figures["from the cache: first frame, median (ms)"] = statistics.median(cached)
            figures["first visit: first frame, median (ms)"] = statistics.median(fresh)
            figures["  all of them (ms)"] = " ".join(f"{v:.0f}" for v in cached) + " | " + " ".join(f"{v:.0f}" for v in fresh)
            # The fresh visits cleared the saves the next steps expect.
            return figures

        if save_dir:
            step("the frame rate of the island from the given saves, over 10 s")
            names = [n for n in os.listdir(save_dir) if os.path.isfile(os.path.join(save_dir, n))]
            files = {n: base64.b64encode(open(os.path.join(save_dir, n), "rb").read()).decode() for n in names}
            # Written straight into the game's IndexedDB folder (its layout: one record a file, keyed by
            # path) from a page of the same site that runs no game, so no running game copies its own over.
            page.call("Page.navigate", url=server.url + "manifest.webmanifest")
            page.wait("a page of the site without the game", lambda: page.eval(
                "location.pathname.endsWith('manifest.webmanifest') && document.readyState === 'complete'"))
            page.eval("""new Promise((done, fail) => { const f = %s; const r = indexedDB.open("/save", 21);
                r.onerror = () => fail(r.error);
                r.onsuccess = () => { const t = r.result.transaction(["FILE_DATA"], "readwrite"), now = new Date();
                  for (const n in f) t.objectStore("FILE_DATA").put({timestamp: now, mode: 33188,
                    contents: Uint8Array.from(atob(f[n]), c => c.charCodeAt(0))}, "/save/" + n);
                  t.oncomplete = () => done("ok"); t.onerror = () => fail(t.error); }; })""" % json.dumps(files), timeout=60)
            start_page(page, server.url, "the given saves")
            got = island_up(page, "the given saves")["game"]
            # Saves of a while ago open on the welcome-back panel; a player collects and plays on.
            if (page.probe("/UI/WelcomeBack/Panel").get("object") or {}).get("active"):
                page.tap(*centre(page.probe("/UI/WelcomeBack/Panel/Collect")["object"]["css"]))
                page.wait("the welcome-back panel collected", lambda: not page.probe("/UI/WelcomeBack/Panel")["object"]["active"])
            figures.update(frame_rate(page, f"island with {got.get('minesBought')} mines"))
            page.screenshot(os.path.join(work, "saves.png"))
            return figures

        step("with the server stopped and the network off, the page starts from its offline copy")
        server.stop()
        page.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
        start_page(page, None, "offline")
        got = island_up(page, "offline")["game"]
        if got["money"] != money:
            raise StepFailed(f"offline: money {got['money']}, not {money}")
        page.screenshot(os.path.join(work, "offline.png"))

        step("fresh browsers whose game cannot start or stops say why on the loading screen")
        os.makedirs(os.path.join(work, "second"), exist_ok=True)
        server = Server(site, os.path.join(work, "second"))
        for case in REFUSALS:
            refused_start(site, server, work, case)
        return figures
    except StepFailed as e:
        print(f"web-test: FAILED at step \"{current[0]}\": {e}", file=sys.stderr)
        print("web-test: the page's log:\n" + page.log(), file=sys.stderr)
        try:
            page.screenshot(os.path.join(work, "failed.png"))
        except Exception:
            pass
        return None
    finally:
        page.close()
        server.stop()


def main():
    global SCALE
    ap = argparse.ArgumentParser()
    ap.add_argument("site")
    ap.add_argument("--measure", type=int, default=0)
    ap.add_argument("--save-dir")
    ap.add_argument("--scale", type=float, default=SCALE, help="the screen's pixels per CSS pixel (default 3)")
    ap.add_argument("--keep", help="copy the screenshots and logs here")
    a = ap.parse_args()
    SCALE = a.scale
    work = tempfile.mkdtemp(prefix="ice-web-")
    try:
        figures = run(os.path.abspath(a.site), work, a.measure, a.save_dir)
        if a.keep:
            os.makedirs(a.keep, exist_ok=True)
            for n in os.listdir(work):
                if n.endswith((".png", ".log")):
                    shutil.copy(os.path.join(work, n), a.keep)
        if figures is None:
            return 1
        for k, v in figures.items():
            print(f"web-test: {k}: {v:.0f}" if isinstance(v, float) and v > 50 else f"web-test: {k}: {v}")
        print("web-test: passed")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
