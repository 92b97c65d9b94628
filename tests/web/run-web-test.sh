#!/usr/bin/env bash
# The web build in a real browser: serves build-web/ on 127.0.0.1, opens it in Debian's headless
# Chromium at 540x960, lets it play a few seconds, and checks the screenshot by pixels (the island
# under the sky, the money label). Then reloads the same browser profile and checks that the save
# written to IndexedDB is read back. Prints the time to the first frame.
#
#   scripts/build-web.sh && tests/web/run-web-test.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
site="$root/build-web"
[ -f "$site/index.html" ] && [ -f "$site/ice-island.wasm" ] || { echo "web-test: no build; run scripts/build-web.sh" >&2; exit 1; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
need=()
for p in chromium python3-pil; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "web-test: installing ${need[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done

flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync --user-data-dir="$work/profile" --window-size=540,960 --hide-scrollbars
       --enable-logging=stderr --v=0)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
wait_ms="${ICE_WEB_WAIT_MS:-6000}"

shoot() {  # png
  timeout 90 chromium "${flags[@]}" --virtual-time-budget="$wait_ms" --screenshot="$1" \
    "http://127.0.0.1:$port/index.html" >"$work/chromium.log" 2>&1 || true
  [ -s "$1" ] || { echo "web-test: Chromium wrote no screenshot" >&2; tail -20 "$work/chromium.log" >&2; exit 1; }
}

shoot "$work/first.png"
grep -o 'ice-island: first frame after [0-9]* ms' "$work/chromium.log" | head -1 || true
grep -E 'ice-island:|Uncaught|Aborted' "$work/chromium.log" | head -20 >&2 || true
cp "$work/chromium.log" /tmp/ice-web-chromium.log; cp "$work/first.png" /tmp/ice-web-first.png
/usr/bin/python3 "$root/tests/web/check_screenshot.py" "$work/first.png"

# The same profile again: the saves came back from IndexedDB (the game reads them, no fresh start).
shoot "$work/second.png"
if grep -q 'ice-island: saves found in the browser' "$work/chromium.log"; then
  echo "web-test: the reload found the saves kept in IndexedDB"
else
  echo "web-test: the reload found no saves in IndexedDB" >&2
  grep -E 'ice-island' "$work/chromium.log" | head >&2 || true
  exit 1
fi
/usr/bin/python3 "$root/tests/web/check_screenshot.py" "$work/second.png"
[ -n "${ICE_WEB_KEEP:-}" ] && cp "$work/first.png" "$work/second.png" "$ICE_WEB_KEEP"/ || true
echo "web-test: passed"
