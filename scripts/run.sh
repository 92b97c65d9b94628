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
echo "run: no display, running headless" >&2
exec build/ice-island --headless "$@"
