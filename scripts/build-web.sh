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
fetch_source box2d 'box2d-*'
fetch_source libsdl2 'libsdl2-*'
box2d=$(ls -d "$deps"/src/box2d-*/ | head -1)
sdl=$(ls -d "$deps"/src/libsdl2-*/ | head -1)
box2d=${box2d%/} sdl=${sdl%/}

# Header-only libraries from the desktop's packages, each behind its own folder so /usr/include's
# C headers never shadow Emscripten's.
inc="$deps/include"
mkdir -p "$inc"
ln -sfn /usr/include/nlohmann "$inc/nlohmann"
ln -sfn /usr/include/glm "$inc/glm"
ln -sfn /usr/include/stb "$deps/stb"

# ---- one ninja file: Box2D, SDL2 and the game -------------------------------------------------------
# No configure steps: SDL2 comes with its own settings for this target (SDL_config_emscripten.h), and
# Box2D needs none. Each library is an archive, so the link takes only the objects the game calls.
obj="$deps/obj"
mkdir -p "$obj" "$out"
# -Os: smaller, and clang 14 splits some of our coroutines only below -O2. This toolchain has only the
# experimental coroutine header (engine/Coro.h picks it), and says so once per file.
cxxflags="-std=c++20 -Os -fexceptions -mtail-call -DICE_HAS_PLATFORM=1 -DNDEBUG -Wall -Wno-unused-parameter \
-Wno-deprecated-experimental-coroutine \
-I$root -isystem $inc -isystem $deps/stb -isystem $box2d/include -isystem $sdl/include"
# Same sources as the desktop; the browser's loop (platform/web) stands in for the desktop's, which
# compiles to nothing here.
mapfile -t sources < <(cd "$root" && { find engine nrbf framework island app/ice-island -name '*.cpp';
                                       find platform -name '*.cpp' -not -path 'platform/web/*'; } | sort;
                                     cd "$root" && find platform/web -name '*.cpp' | sort)
mapfile -t box2d_sources < <(cd "$box2d" && find src -name '*.cpp' | sort)
# SDL's portable core and its web back ends (video, audio, gamepads, timers; no threads: a page without
# SharedArrayBuffer runs on one thread). Render drivers it was not set up for compile to nothing.
mapfile -t sdl_sources < <(cd "$sdl/src" && ls -1 ./*.c {atomic,audio,cpuinfo,dynapi,events,file,haptic,hidapi,joystick,libm,locale,misc,power,render,sensor,stdlib,thread,timer,video}/*.c \
  audio/{disk,dummy,emscripten}/*.c video/{dummy,emscripten,yuv2rgb}/*.c render/{opengles2,software}/*.c \
  joystick/emscripten/*.c haptic/dummy/*.c sensor/dummy/*.c power/emscripten/*.c filesystem/emscripten/*.c \
  timer/unix/*.c thread/generic/*.c locale/emscripten/*.c misc/emscripten/*.c loadso/dlopen/*.c | sed 's|^\./||' | sort)
{
  echo "cxxflags = $cxxflags"
  # Each library's list of components (engine/EngineTypes.cpp, ...) instantiates the field tables of
  # all its classes: at -Os the island's alone took 2-4 minutes to compile and came out at 75 MB; at
  # -O1 it takes a third of that, and the lists run once, at start-up.
  echo "listflags = ${cxxflags/ -Os / -O1 }"
  # The renderer and the scene's gathering run every frame over every drawn object (glm's small
  # functions want inlining): -O2. They hold no coroutines.
  echo "platflags = ${cxxflags/ -Os / -O2 }"
  echo "box2dflags = -std=c++11 -Os -DNDEBUG -fvisibility=hidden -I$box2d/include -I$box2d/src"
  echo "sdlflags = -Os -DNDEBUG -fno-strict-aliasing -fvisibility=hidden -w -DSDL_STATIC_LIB -I$sdl/include -idirafter $sdl/src/video/khronos"
  for r in cxx:em++:cxxflags list:em++:listflags plat:em++:platflags box2d:em++:box2dflags sdl:emcc:sdlflags; do
    IFS=: read -r name tool flags <<<"$r"
    echo "rule $name"
    echo "  command = $tool \$$flags -MD -MF \$out.d -c \$in -o \$out"
    echo "  depfile = \$out.d"
    echo "  deps = gcc"
    echo "  description = $tool \$in"
  done
  echo "rule ar"
  echo "  command = rm -f \$out && emar rcs \$out \$in"
  echo "  description = emar \$out"
  list=()
  for s in "${box2d_sources[@]}"; do o="$obj/box2d/${s%.cpp}.o"; list+=("$o"); echo "build $o: box2d $box2d/$s"; done
  echo "build $obj/libbox2d.a: ar ${list[*]}"
  list=()
  for s in "${sdl_sources[@]}"; do o="$obj/sdl2/${s%.c}.o"; list+=("$o"); echo "build $o: sdl $sdl/src/$s"; done
  echo "build $obj/libSDL2.a: ar ${list[*]}"
  list=()
  for s in "${sources[@]}"; do
    o="$obj/${s%.cpp}.o"; list+=("$o")
    case "$s" in
      *Types.cpp) echo "build $o: list $root/$s" ;;
      platform/*) echo "build $o: plat $root/$s" ;;
      *) echo "build $o: cxx $root/$s" ;;
    esac
  done
  echo "build objects: phony ${list[*]} $obj/libbox2d.a $obj/libSDL2.a"
} >"$deps/build.ninja"
ninja -C "$deps" -f build.ninja -j"$jobs" objects

# Assets go into the page's file system at /assets, the font next to the scenes.
stage="$deps/stage"
rm -rf "$stage" && mkdir -p "$stage/fonts"
cp -r "$root/assets/." "$stage/"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$stage/fonts/"

objs=()
for s in "${sources[@]}"; do objs+=("$obj/${s%.cpp}.o"); done
em++ -Os -fexceptions -mtail-call "${objs[@]}" "$obj/libbox2d.a" "$obj/libSDL2.a" \
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB \
  `# The renderer asks for no extension; turning them all on costs the context tens of milliseconds.` \
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 \
  `# SDL's web audio and timers call these glue helpers, which Emscripten's own SDL port pulls in.` \
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE='[$autoResumeAudioContext,$dynCall]' \
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sINVOKE_RUN=1 \
  -sEXPORTED_FUNCTIONS=_main,_ice_web_save_now -sEXPORTED_RUNTIME_METHODS=callMain,ccall \
  --js-library "$root/web/library.js" --preload-file "$stage@/assets" \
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
