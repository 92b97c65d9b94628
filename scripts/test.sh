#!/usr/bin/env bash
# The project's test command: set-up, a RelWithDebInfo build with every test, then the tests once
# more under AddressSanitizer + UndefinedBehaviorSanitizer in a build without the platform layer
# (which shows the game, the engine and the codec build and pass alone), a soak, and the web build
# played by touch in headless Chromium. Warnings are errors in both native builds. Exits non-zero on
# any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${ICE_JOBS:-$(nproc)}"

scripts/setup.sh

echo "== build (RelWithDebInfo) in build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DICE_WERROR=ON
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 900

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer, no platform layer) in build-asan/"
# -O1 with line tables: the usual level for sanitizers, and far quicker to build than -O2 -g.
# Without the platform: the window, renderer and GL tests run in the build above (under the
# sanitizers the GL driver's own allocations defeat the leak check anyway), and this build is the
# proof that everything else builds and passes without SDL and GL.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1 -DNDEBUG" \
  -DICE_SANITIZE=ON -DICE_BENCH=OFF -DICE_PLATFORM=OFF -DICE_WERROR=ON
# The tests and the executables some of them run; no benchmarks here.
cmake --build build-asan -j"$jobs"
echo "== tests under the sanitizers"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 1800

echo "== soak: 20 simulated minutes of the game's own player, every frame checked, under the sanitizers"
soak="$(mktemp -d)"
trap 'rm -rf "$soak"' EXIT
# --check lists every save it completes on stderr: kept in a file, shown only if the run fails.
if ! ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
  build-asan/ice-island --headless --scene island --autoplay --check --seed 1 --seconds 1200 \
  --data-dir "$soak/data" --report "$soak/report.json" 2>"$soak/stderr.log"; then
  grep -v '^check: saved ' "$soak/stderr.log" | tail -n 60 >&2
  echo "== soak failed" >&2
  exit 1
fi

echo "== web build and the phone test in headless Chromium"
# Both install Debian packages (emscripten, chromium, ...) and add a deb-src entry for Box2D and
# SDL2's sources; a machine where that cannot happen skips the step, but CI never does.
web_skip=""
if ! command -v apt-get >/dev/null; then
  web_skip="no apt-get: the web build takes emscripten, Box2D and SDL2 from Debian"
elif [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null && ! { command -v emcc && command -v chromium; } >/dev/null; then
  web_skip="not root and no sudo without a password, to install the web build's Debian packages"
fi
if [ -n "$web_skip" ]; then
  if [ "${CI:-}" = true ]; then
    echo "== the web step cannot run here: $web_skip" >&2
    exit 1
  fi
  echo "== web step skipped: $web_skip"
else
  ICE_WEB_JOBS="$jobs" scripts/build-web.sh
  tests/web/run-web-test.sh
fi

echo "== all tests passed"
