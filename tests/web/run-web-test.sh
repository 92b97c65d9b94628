#!/usr/bin/env bash
# The web build in a real browser, as a phone player meets it: Debian's headless Chromium at
# 390x844 CSS pixels (3x), touch only, over its DevTools protocol (phone_test.py): first frame, a tap
# opens settings and starts the sound, a drag walks the player to the first mine and buys it (heard),
# a reload keeps the money, and with the server stopped and the network off the page starts from its
# offline copy. The last picture is then checked by pixels (check_screenshot.py).
#
#   scripts/build-web.sh && tests/web/run-web-test.sh [phone_test.py flags: --measure N, --save-dir DIR]
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
site="$root/build-web"
[ -f "$site/index.html" ] && [ -f "$site/ice-island.wasm" ] && [ -f "$site/sw.js" ] ||
  { echo "web-test: no web build in $site; run scripts/build-web.sh" >&2; exit 1; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
need=()
for p in chromium python3-pil python3-websocket; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "web-test: installing ${need[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

keep="${ICE_WEB_KEEP:-}"
own_keep=""
if [ -z "$keep" ]; then keep="$(mktemp -d)"; own_keep="$keep"; fi
trap '[ -n "$own_keep" ] && rm -rf "$own_keep"' EXIT
/usr/bin/python3 "$root/tests/web/phone_test.py" "$site" --keep "$keep" "$@"
if [ -f "$keep/offline.png" ]; then
  /usr/bin/python3 "$root/tests/web/check_screenshot.py" "$keep/offline.png" 1170x2532
fi
