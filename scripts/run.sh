#!/usr/bin/env bash
# The project's run command: set-up, build, then the game in a window when there is a display,
# else headless. Extra arguments go to ice-island (see ice-island --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${ICE_JOBS:-$(nproc)}"

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ice-island -j"$jobs"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/ice-island "$@"
fi
if [ $# -gt 0 ]; then
  echo "run: no display, running headless" >&2
  exec build/ice-island --headless "$@"
fi
# No display and no flags: ten minutes of the game's own player in a folder of its own (a player's
# saves are never touched), told in words.
echo "run: no display, so the game's own player plays ten minutes headless" >&2
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
build/ice-island --headless --scene island --autoplay --seed 1 --seconds 600 \
  --data-dir "$tmp/data" --report "$tmp/report.json" >/dev/null
python3 scripts/tell-run "$tmp/report.json"
