#!/usr/bin/env bash
# The game for phone browsers: WebAssembly + WebGL 2, written to build-web/ (index.html, ice-island.js,
# ice-island.wasm, ice-island.data, the app manifest and icons, the offline worker sw.js, and a .br
# and .gz of each text and code file). Everything comes from Debian: Emscripten from its package,
# Box2D and SDL2 from their Debian source packages, built once into build-web-deps/.
#
#   scripts/build-web.sh            build (installs what is missing; needs root or sudo for that)
#   ICE_WEB_JOBS=4 scripts/build-web.sh   (default: ICE_JOBS, else every core)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-web"
deps="$root/build-web-deps"
jobs="${ICE_WEB_JOBS:-${ICE_JOBS:-$(nproc)}}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# ---- packages ------------------------------------------------------------------------------------
need=()
for p in emscripten dpkg-dev ninja-build cmake nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core gzip \
         brotli librsvg2-bin; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "build-web: installing ${need[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# Debian's node does not look in Debian's module folder by itself; emcc's optimiser needs acorn from there.
export NODE_PATH=/usr/share/nodejs

# ---- Box2D and SDL2 from Debian sources ----------------------------------------------------------
suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
fetch_source() {  # package, unpacked folder glob
  if ! compgen -G "$deps/src/$2" >/dev/null; then
    if ! grep -rqs "^Types: deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
      echo "build-web: adding a deb-src entry for $suite"
      $SUDO tee /etc/apt/sources.list.d/ice-island-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
      $SUDO apt-get update -qq
    fi
    mkdir -p "$deps/src"
    (cd "$deps/src" && apt-get source -qq "$1")
  fi
}
prefix="$deps/prefix"
if [ ! -f "$prefix/lib/libbox2d.a" ]; then
  fetch_source box2d 'box2d-*'
  src=$(compgen -G "$deps/src/box2d-*" | grep -v '\.' | head -1 || true)
  [ -n "$src" ] || src=$(ls -d "$deps"/src/box2d-*/ | head -1)
  emcmake cmake -S "$src" -B "$deps/box2d-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBOX2D_BUILD_UNIT_TESTS=OFF \
    -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$deps/box2d-build" -j"$jobs"
  cmake --install "$deps/box2d-build" >/dev/null
fi
if [ ! -f "$prefix/lib/libSDL2.a" ]; then
  fetch_source libsdl2 'libsdl2-*'
  src=$(ls -d "$deps"/src/libsdl2-*/ | head -1)
  # No threads: a web build without SharedArrayBuffer runs on the page's one thread.
  emcmake cmake -S "$src" -B "$deps/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_THREADS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$deps/sdl2-build" -j"$jobs"
  cmake --install "$deps/sdl2-build" >/dev/null
fi

# Header-only libraries from the desktop's packages, each behind its own folder so /usr/include's
# C headers never shadow Emscripten's.
inc="$deps/include"
mkdir -p "$inc"
ln -sfn /usr/include/nlohmann "$inc/nlohmann"
ln -sfn /usr/include/glm "$inc/glm"
ln -sfn /usr/include/stb "$deps/stb"

# ---- the game --------------------------------------------------------------------------------------
obj="$deps/obj"
mkdir -p "$obj" "$out"
# -Os: smaller, and clang 14 splits some of our coroutines only below -O2.
cxxflags="-std=c++20 -Os -fexceptions -mtail-call -DICE_HAS_PLATFORM=1 -DNDEBUG -Wall -Wno-unused-parameter \
-I$root -isystem $inc -isystem $deps/stb -isystem $prefix/include -isystem $prefix/include/SDL2"
# Same sources as the desktop; platform/web goes last so its loop is the one registered.
# SDL's web audio and timers call these glue helpers, which Emscripten's own SDL port pulls in.
mapfile -t sources < <(cd "$root" && { find engine nrbf framework island app/ice-island -name '*.cpp';
                                       find platform -name '*.cpp' -not -path 'platform/web/*'; } | sort;
                                     cd "$root" && find platform/web -name '*.cpp' | sort)
{
  echo "cxxflags = $cxxflags"
  echo "rule cxx"
  echo "  command = em++ \$cxxflags -MD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = em++ \$in"
  objs=()
  for s in "${sources[@]}"; do
    o="$obj/${s%.cpp}.o"
    objs+=("$o")
    echo "build $o: cxx $root/$s"
  done
  echo "build objects: phony ${objs[*]}"
} >"$deps/build.ninja"
ninja -C "$deps" -f build.ninja -j"$jobs" objects

# Assets go into the page's file system at /assets, the font next to the scenes.
stage="$deps/stage"
rm -rf "$stage" && mkdir -p "$stage/fonts"
cp -r "$root/assets/." "$stage/"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$stage/fonts/"

objs=()
for s in "${sources[@]}"; do objs+=("$obj/${s%.cpp}.o"); done
em++ -Os -fexceptions -mtail-call "${objs[@]}" "$prefix/lib/libbox2d.a" "$prefix/lib/libSDL2.a" \
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB \
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE='[$autoResumeAudioContext,$dynCall]' \
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sINVOKE_RUN=1 \
  -sEXPORTED_FUNCTIONS=_main,_ice_web_save_now -sEXPORTED_RUNTIME_METHODS=callMain,ccall \
  --preload-file "$stage@/assets" \
  -o "$out/ice-island.js"
# ---- the page, its icons, the offline worker, the compressed copies --------------------------------
wasm="$out/ice-island.wasm"
raw=$(stat -c %s "$wasm")
sed -e "s/@WASM_BYTES@/$raw/" -e "s/@DATA_BYTES@/$(stat -c %s "$out/ice-island.data")/" \
  "$root/web/index.html" >"$out/index.html"
cp "$root/web/manifest.webmanifest" "$root/web/icon.svg" "$out/"
for size in 192 512; do
  rsvg-convert -w "$size" -h "$size" "$root/web/icon.svg" -o "$out/icon-$size.png"
done
# Every file the page needs, with its hash; the cache's name is the hash of that list.
files=(index.html ice-island.js ice-island.wasm ice-island.data manifest.webmanifest icon.svg icon-192.png icon-512.png)
list=$(cd "$out" && for f in "${files[@]}"; do printf '"%s": "%s",\n' "$f" "$(sha256sum "$f" | cut -d' ' -f1)"; done)
version=$(printf '%s' "$list" | sha256sum | cut -c1-16)
python3 - "$root/web/sw.js" "$out/sw.js" "$version" "$list" <<'PY'
import sys
src, dst, version, listing = sys.argv[1:]
files = "{\n  " + listing.strip().rstrip(",").replace("\n", "\n  ") + "\n}"
open(dst, "w").write(open(src).read().replace("@FILES@", files).replace("@VERSION@", version))
PY
# Served as they are by scripts/serve-web to a browser that accepts them (PNGs are compressed already).
for f in index.html ice-island.js ice-island.wasm ice-island.data manifest.webmanifest icon.svg sw.js; do
  brotli -f -q 11 -k "$out/$f" -o "$out/$f.br" &
  gzip -9 -n -k -f -c "$out/$f" >"$out/$f.gz" &
done
wait
echo "build-web: $out/index.html (offline cache ice-island-$version)"
br=0
for f in index.html ice-island.js ice-island.wasm ice-island.data sw.js manifest.webmanifest icon.svg; do
  br=$((br + $(stat -c %s "$out/$f.br")))
done
echo "build-web: ice-island.wasm $raw bytes ($((raw / 1024)) KiB), brotli $(stat -c %s "$wasm.br") bytes, gzip $(stat -c %s "$wasm.gz") bytes"
echo "build-web: the page's files brotli-compressed: $br bytes ($((br / 1024)) KiB)"
