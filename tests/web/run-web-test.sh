#!/usr/bin/env bash
# The web build in a real browser: serves build-web/ on 127.0.0.1, opens it in Debian's headless
# Chromium at 540x960, lets it play a few seconds, and checks the screenshot by pixels (the island,
# the money label). Then reloads the same browser profile and checks that the save
# written to IndexedDB is read back. Prints the time to the first frame. Chromium is driven over its
# DevTools port (drive_chromium.py): --screenshot alone fires before the WebAssembly has compiled.
#
#   scripts/build-web.sh && tests/web/run-web-test.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
site="$root/build-web"
[ -f "$site/index.html" ] && [ -f "$site/ice-island.wasm" ] || { echo "web-test: no build; run scripts/build-web.sh" >&2; exit 1; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
need=()
for p in chromium python3-pil python3-websocket; do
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

# The logo scene shows for 5 s; the island follows.
play="${ICE_WEB_PLAY_SECONDS:-8}"
mkdir -p "$work/profile"
/usr/bin/python3 "$root/tests/web/drive_chromium.py" "http://127.0.0.1:$port/index.html" "$work/profile" \
  "$work/first.png" "$work/first.log" "$play"
/usr/bin/python3 "$root/tests/web/check_screenshot.py" "$work/first.png"

# The same browser profile again: the saves come back from IndexedDB.
/usr/bin/python3 "$root/tests/web/drive_chromium.py" "http://127.0.0.1:$port/index.html" "$work/profile" \
  "$work/second.png" "$work/second.log" 2
if grep -q 'saves found in the browser' "$work/second.log"; then
  grep 'saves found in the browser' "$work/second.log"
else
  echo "web-test: the reload found no saves in IndexedDB; the page said:" >&2
  cat "$work/second.log" >&2
  exit 1
fi
if grep -E 'cannot be read|could not (save|store|read)' "$work/first.log" "$work/second.log" >&2; then
  echo "web-test: the saves did not survive the reload whole" >&2
  exit 1
fi
if [ -n "${ICE_WEB_KEEP:-}" ]; then cp "$work"/*.png "$work"/*.log "$ICE_WEB_KEEP"/; fi
echo "web-test: passed"
