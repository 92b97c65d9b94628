#!/usr/bin/env python3
"""Opens a page in headless Chromium over the DevTools protocol, waits for the game's first frame,
lets it play, and writes a screenshot and the page's game log.

  drive_chromium.py URL PROFILE_DIR OUT.png OUT.log [PLAY_SECONDS]

--screenshot on the command line fires at the load event, long before the WebAssembly has even
compiled; this waits for the page to say it drew. Exit 1 when no frame comes within the time."""
import base64
import json
import os
import subprocess
import sys
import time

import websocket


def main(url, profile, png, logfile, play=4.0):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--window-size=540,960", "--hide-scrollbars", "--remote-debugging-port=0", "about:blank"]
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")
    port_file = os.path.join(profile, "DevToolsActivePort")
    if os.path.exists(port_file):
        os.remove(port_file)
    browser = subprocess.Popen(["chromium"] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 30
        while not os.path.exists(port_file):
            if time.time() > deadline or browser.poll() is not None:
                print("web-test: Chromium did not open its DevTools port", file=sys.stderr)
                return 1
            time.sleep(0.1)
        time.sleep(0.2)
        port = open(port_file).read().split()[0]
        import urllib.request
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json"))
        page = next(t for t in targets if t["type"] == "page")
        ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60)
        ids = iter(range(1, 1 << 30))

        def call(method, **params):
            i = next(ids)
            ws.send(json.dumps({"id": i, "method": method, "params": params}))
            while True:
                m = json.loads(ws.recv())
                if m.get("id") == i:
                    if "error" in m:
                        raise RuntimeError(f"{method}: {m['error']}")
                    return m.get("result", {})

        def evaluate(expr):
            return call("Runtime.evaluate", expression=expr, returnByValue=True).get("result", {}).get("value")

        call("Page.enable")
        # The window's inner size, as a 540x960 phone screen.
        call("Emulation.setDeviceMetricsOverride", width=540, height=960, deviceScaleFactor=1, mobile=False)
        call("Page.navigate", url=url)
        first = None
        deadline = time.time() + 40
        while time.time() < deadline:
            first = evaluate("window.iceFirstFrameMs")
            if first is not None or evaluate("document.getElementById('log') && /aborted|page error/.test(document.getElementById('log').textContent)"):
                break
            time.sleep(0.1)
        fps = None
        if first is not None:
            time.sleep(play)
            # Frame pace of the running island: animation frames over two seconds.
            fps = call("Runtime.evaluate", awaitPromise=True, returnByValue=True, expression="""
                new Promise(r => { let n = 0; const t0 = performance.now();
                  (function f() { n++; if (performance.now() - t0 < 2000) requestAnimationFrame(f);
                                  else r(n / ((performance.now() - t0) / 1000)); })(); })""")["result"].get("value")
        log = evaluate("document.getElementById('log') ? document.getElementById('log').textContent : ''") or ""
        shot = call("Page.captureScreenshot", format="png")
        with open(png, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        with open(logfile, "w") as f:
            f.write(log)
        # Hidden, as a phone does when the player switches away: the page stores its saves.
        evaluate("document.dispatchEvent(new Event('visibilitychange')), window.dispatchEvent(new Event('pagehide')), 0")
        time.sleep(1.0)
        ws.close()
        if first is None:
            print("web-test: no frame drawn within 40 s; the page said:\n" + log, file=sys.stderr)
            return 1
        print(f"web-test: first frame {first:.0f} ms after the page script started"
              + (f", then {fps:.1f} frames a second ({1000 / fps:.1f} ms a frame)" if fps else ""))
        return 0
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]) if len(sys.argv) > 5 else 4.0))
