#!/usr/bin/env bash
# The web build: the game compiled to WebAssembly with Debian's emscripten.
#
#   scripts/web.sh [--port N]   build, then serve the page on 0.0.0.0:N (default 8080)
#   scripts/web.sh --out DIR    build and write the static files to DIR
#   scripts/web.sh --test [--native BINARY]
#                               check that the headless runner under Node prints the same dumps as the
#                               native runner for every script of tests/scripts/, and test the page in
#                               Debian's chromium (screenshots in build-web/screenshots/)
#   scripts/web.sh --frame-time BENCH
#                               the median frame time of a mission with twenty enemies in the page (in
#                               chromium, software WebGL) against the window's, BENCH being the native
#                               bench_desktop_frame_bench, in turns at the same pixel size
#
# The libraries come from Debian's source packages, fetched with `apt-get source` through an apt
# configuration of its own under the cache folder (the system's apt configuration is left as it is),
# and are built once per Debian source version and emscripten version into
# ${HM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hundred-missions-web}. The game itself builds in
# build-web/ of the source tree: the page's program and the headless runner for Node.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${HM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hundred-missions-web}
jobs=$(nproc)

usage() { sed -n '4,13p' "$0" | sed 's/^# \{0,1\}//'; }
die() { echo "web: $*" >&2; exit 2; }

mode=serve out="" port=8080 native="" bench=""
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] && [ -n "$2" ] || die "--out needs a folder"; mode=out out=$2; shift 2 ;;
    --port) [[ ${2:-} =~ ^[0-9]+$ ]] || die "--port needs a port number"; port=$2; shift 2 ;;
    --test) mode=test; shift ;;
    --native) [ $# -ge 2 ] && [ -n "$2" ] || die "--native needs the native hundred-missions binary"
              native=$2; shift 2 ;;
    --frame-time) [ $# -ge 2 ] && [ -x "$2" ] || die "--frame-time needs the native bench_desktop_frame_bench"
                  mode=frames bench=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown option '$1'" ;;
  esac
done

# ---- packages ----------------------------------------------------------------------------------------

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
packages=(emscripten nodejs build-essential cmake make dpkg-dev tcl xz-utils python3 python3-fonttools fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # The test command runs the web part only where its tools can be had.
  if [ "$mode" = test ] && ! apt-cache show emscripten >/dev/null 2>&1; then
    $sudo_cmd apt-get update -qq || true
    if ! apt-cache show emscripten >/dev/null 2>&1; then
      echo "web: skipped, Debian's emscripten cannot be installed here"
      exit 0
    fi
  fi
  echo "web: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# emcc runs its JavaScript parts with node, which must find Debian's node modules (acorn) even when the
# node on PATH is not Debian's. What 3.1.6 builds for Node runs without Node's built-in fetch.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
node_run=(node --no-experimental-fetch)
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)

# ---- sources from the Debian archive -----------------------------------------------------------------

apt_dir=$cache/apt
# apt-get on the private configuration (installs go through the system's own).
source_apt() { APT_CONFIG=$apt_dir/apt.conf apt-get "$@"; }

# Source entries for every Debian archive the system's apt reads binary packages from.
private_apt() {
  mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,sources.list.d}
  local list=$apt_dir/sources.list.d/debian-src.sources
  : >"$list.new"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # deb822 stanzas of Debian's archive, with deb-src types.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$list.new"
  done
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' /etc/apt/sources.list >"$apt_dir/sources.list"
  fi
  mv "$list.new" "$list"
  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "root";
EOF
  # The lists are refreshed once a day; a failed refresh keeps the lists there are.
  if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 -print -quit)" ]; then
    echo "web: updating the source package lists"
    if ! source_apt update -qq >/dev/null 2>"$apt_dir/update.log"; then
      [ -n "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -print -quit)" ] ||
        { cat "$apt_dir/update.log" >&2; die "cannot read Debian's source package lists"; }
      echo "web: could not refresh the source package lists; using the ones from before"
    fi
  fi
}

# The version of source package $1 that `apt-get source` fetches (from the name of its .dsc).
source_version() {
  local dsc
  dsc=$(source_apt source --print-uris -qq "$1" 2>/dev/null | awk '{ print $2 }' | grep '\.dsc$' | head -1)
  [ -n "$dsc" ] || die "no source package '$1' in Debian's archive"
  dsc=${dsc%.dsc}
  echo "${dsc#*_}"
}

# Unpacks source package $1 at version $2 (once) and prints its folder.
fetch_source() {
  local pkg=$1 version=$2 dir=$cache/src/$1_$2
  if [ ! -f "$dir/.unpacked" ]; then
    echo "web: fetching the Debian source of $pkg $version" >&2
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && source_apt source -qq "$pkg=$version" >/dev/null 2>"$dir.tmp/log") ||
      { cat "$dir.tmp/log" >&2; die "apt-get source $pkg=$version failed"; }
    local tree
    tree=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$tree" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# ---- the libraries, built with emcc ------------------------------------------------------------------

# The game is built without threads and with exceptions (its command line needs them).
dep_flags="-O2 -fexceptions"
dep_packages=(sqlite3 pugixml nlohmann-json3 cli11 glm libsdl2 libstb imgui)
# No threads and no loadable extensions in the browser.
sqlite_flags="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION"

emcmake_lib() {  # source folder, build folder, extra CMake options
  local src=$1 bld=$2
  shift 2
  emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$dep_flags" -DCMAKE_CXX_FLAGS="$dep_flags" "$@" >"$bld.log" 2>&1 &&
    cmake --build "$bld" -j"$jobs" >>"$bld.log" 2>&1 &&
    cmake --install "$bld" >>"$bld.log" 2>&1 || { tail -30 "$bld.log" >&2; die "building $(basename "$bld") failed"; }
}

build_sqlite3() {  # the amalgamation, made by the source tree's own tclsh scripts
  local src=$1 bld=$work/sqlite3
  mkdir -p "$bld"
  (cd "$bld" && "$src/configure" --disable-tcl >configure.log 2>&1 && make -j"$jobs" sqlite3.c >make.log 2>&1) ||
    { tail -30 "$bld"/*.log >&2; die "making the SQLite amalgamation failed"; }
  emcc $dep_flags $sqlite_flags -c "$bld/sqlite3.c" -o "$bld/sqlite3.o"
  mkdir -p "$prefix/include" "$prefix/lib"
  emar rcs "$prefix/lib/libsqlite3.a" "$bld/sqlite3.o"
  cp "$bld/sqlite3.h" "$bld/sqlite3ext.h" "$prefix/include/"
}

build_pugixml() { emcmake_lib "$1" "$work/pugixml" -DPUGIXML_BUILD_TESTS=OFF; }
build_nlohmann-json3() { emcmake_lib "$1" "$work/nlohmann-json3" -DJSON_BuildTests=OFF -DJSON_Install=ON; }
build_glm() { mkdir -p "$prefix/include" && cp -r "$1/glm" "$prefix/include/"; }  # headers only
# SDL2 for the page's sound (emscripten's own port of it would be downloaded): its sources compiled
# straight against the configuration SDL ships for emscripten (include/SDL_config_emscripten.h, which its
# SDL_config.h picks there, threads off), since SDL's CMake spends minutes on its checks under emcc. The
# folders are the ones its CMake takes for emscripten: the common ones and each part's emscripten (or
# dummy) back-end.
sdl_folders=(. atomic audio cpuinfo dynapi events file joystick haptic hidapi libm locale misc power render 'render/*'
  sensor stdlib thread timer video video/yuv2rgb audio/emscripten audio/disk audio/dummy video/emscripten video/dummy
  joystick/emscripten haptic/dummy sensor/dummy power/emscripten filesystem/emscripten loadso/dlopen timer/unix
  thread/generic locale/emscripten misc/emscripten)
build_libsdl2() {
  local src=$1 bld=$work/libsdl2
  mkdir -p "$bld" "$prefix/include/SDL2" "$prefix/lib"
  # Each source as one object named after its path (several folders have files of the same name).
  (cd "$src/src" && shopt -s nullglob && for f in ${sdl_folders[@]/%//*.c}; do echo "${f#./}"; done) |
    xargs -P "$jobs" -I{} sh -c 'emcc $0 -w -I"$1/include" -c "$1/src/$2" -o "$3/$(echo "$2" | tr / _).o"' \
      "$dep_flags" "$src" {} "$bld" || die "building SDL2 failed"
  emar rcs "$prefix/lib/libSDL2.a" "$bld"/*.o
  cp "$src"/include/*.h "$prefix/include/SDL2/"
}
# Debian's Dear ImGui uses these stb headers in place of its own copies.
build_libstb() { mkdir -p "$prefix/include/stb" && cp "$1"/stb_truetype.h "$1"/stb_rect_pack.h "$prefix/include/stb/"; }
# Dear ImGui with its SDL2 back-end and its OpenGL 3 back-end set for OpenGL ES 3.0 / WebGL 2; as Debian
# builds it, against libstb's headers, with the font atlas's stb code left to the program.
imgui_stb=(-DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION '-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>'
           -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION '-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>')
build_imgui() {
  local src=$1 bld=$work/imgui f
  mkdir -p "$bld" "$prefix/include/imgui/backends" "$prefix/lib"
  for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    emcc $dep_flags -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 "${imgui_stb[@]}" -I"$src" -I"$prefix/include/SDL2" -I"$prefix/include" \
      -c "$src/$f.cpp" -o "$bld/$(basename "$f").o" || die "building Dear ImGui's $f failed"
  done
  emar rcs "$prefix/lib/libimgui.a" "$bld"/*.o
  cp "$src"/*.h "$prefix/include/imgui/"
  cp "$src"/backends/imgui_impl_sdl.h "$src"/backends/imgui_impl_opengl3*.h "$prefix/include/imgui/backends/"
}
build_cli11() {
  emcmake_lib "$1" "$work/cli11" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF \
    -DCLI11_SINGLE_FILE=OFF -DCLI11_PRECOMPILED=OFF
}

# Builds the libraries into $prefix, a folder named after the emscripten version, the flags, the source
# versions and the recipes above, so a new Debian version of any of them, or a changed recipe, gets a
# fresh build.
build_deps() {
  private_apt
  local recipes
  recipes=$(sed -n '/^# ---- the libraries/,/^build_deps()/p' "$0" | sha1sum | cut -c1-12)
  local key="emscripten=$emscripten_version flags=$dep_flags sqlite=$sqlite_flags recipes=$recipes" versions=()
  local p
  for p in "${dep_packages[@]}"; do
    versions+=("$(source_version "$p")")
    key+=" $p=${versions[-1]}"
  done
  prefix=$cache/deps/$(echo "$key" | sha1sum | cut -c1-16)
  if [ -f "$prefix/.built" ]; then return; fi
  echo "web: building the libraries for $key"
  rm -rf "$prefix"
  work=$prefix.work
  rm -rf "$work"
  mkdir -p "$work" "$prefix"
  local i
  for i in "${!dep_packages[@]}"; do
    p=${dep_packages[$i]}
    "build_$p" "$(fetch_source "$p" "${versions[$i]}")"
  done
  echo "$key" >"$prefix/VERSIONS"
  rm -rf "$work"
  touch "$prefix/.built"
}

# ---- the game ----------------------------------------------------------------------------------------

bld=$root/build-web

# DejaVu Sans cut down by Debian's fontTools (pyftsubset) to what the page can show: the letters of the
# shipped language tables, Latin-1 and the interface's symbols (dashes, quotes, currency signs, arrows,
# stars), without hinting.
subset_fonts() {
  local fonts=$bld/fonts f
  mkdir -p "$fonts"
  for f in DejaVuSans DejaVuSans-Bold; do
    /usr/bin/python3 -m fontTools.subset "/usr/share/fonts/truetype/dejavu/$f.ttf" --output-file="$fonts/$f.ttf.new" --no-hinting \
      --layout-features= --drop-tables+=FFTM --text-file=<(cat "$root"/resources/Localisation/*.xml) \
      --unicodes=U+0020-00FF,U+2010-2027,U+2030-205E,U+20AC-20BD,U+2190-2193,U+2605-2606 ||
      die "cutting down the font $f failed"
    # Unchanged fonts keep their time, so the page is not packed again for nothing.
    cmp -s "$fonts/$f.ttf.new" "$fonts/$f.ttf" && rm "$fonts/$f.ttf.new" || mv "$fonts/$f.ttf.new" "$fonts/$f.ttf"
  done
}

build_game() {  # targets
  mkdir -p "$bld"
  subset_fonts
  # CMake keeps the libraries' paths it found: a new build of them starts the configuration afresh.
  [ "$(cat "$bld/deps-prefix" 2>/dev/null)" = "$prefix" ] || rm -f "$bld/CMakeCache.txt"
  echo "$prefix" >"$bld/deps-prefix"
  emcmake cmake -S "$root" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DHM_WERROR=ON \
    -DHM_BUILD_DESKTOP=OFF -DHM_BUILD_TESTS=OFF -DHM_BUILD_BENCH=OFF \
    -DHM_WEB_DRAW="${HM_WEB_DRAW:-ON}" -DHM_WEB_FONTS="$bld/fonts" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >"$bld/configure.log" 2>&1 ||
    { cat "$bld/configure.log" >&2; die "configuring $bld failed"; }
  cmake --build "$bld" -j"$jobs" --target "$@"
}

# Writes the page's static files into folder $1.
write_site() {
  local out=$1 f build_id sep
  local game_files=(hundred-missions.js hundred-missions.wasm hundred-missions.data)
  mkdir -p "$out"
  for f in "${game_files[@]}"; do cp "$bld/$f" "$out/"; done
  cp "$root/web/index.html" "$root/web/shell.js" "$out/"
  # The sizes for the loading bar, and the build's name for the offline copy.
  build_id=$(cd "$out" && cat "${game_files[@]}" index.html shell.js | sha1sum | cut -c1-12)
  {
    printf '{"build": "%s", "files": {' "$build_id"
    sep=""
    for f in "${game_files[@]}"; do printf '%s"%s": %d' "$sep" "$f" "$(stat -c %s "$out/$f")"; sep=", "; done
    printf '}}\n'
  } >"$out/files.json"
  sed "s/@HM_BUILD@/$build_id/" "$root/web/sw.js" >"$out/sw.js"
  echo "web: the page is in $out"
  local total=0 packed
  for f in index.html shell.js files.json sw.js "${game_files[@]}"; do
    packed=$(gzip -9c "$out/$f" | wc -c)
    total=$((total + packed))
    printf '  %-22s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$out/$f")" "$packed"
  done
  printf '  %-22s %9s        %9d gzipped\n' "first load" "" "$total"
}

# The page test's tools: Debian's chromium and puppeteer-core from npm (in the cache). Fails when they
# cannot be had.
page_test_tools() {
  local need=()
  command -v chromium >/dev/null || need+=(chromium)
  command -v npm >/dev/null || need+=(npm)
  if [ ${#need[@]} -gt 0 ]; then
    echo "web: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null || return 1
  fi
  if [ ! -d "$cache/npm/node_modules/puppeteer-core" ]; then
    mkdir -p "$cache/npm"
    npm install --silent --no-audit --no-fund --prefix "$cache/npm" puppeteer-core@24 >/dev/null || return 1
  fi
}

build_deps

case "$mode" in
  test)
    build_game hundred-missions-node hundred-missions
    if [ -z "$native" ]; then
      # A native headless runner of its own when the caller has none at hand.
      native=$root/build-web-native/hundred-missions
      cmake -S "$root" -B "$root/build-web-native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_WERROR=ON \
        -DHM_BUILD_DESKTOP=OFF -DHM_BUILD_TESTS=OFF -DHM_BUILD_BENCH=OFF >/dev/null
      cmake --build "$root/build-web-native" -j"$jobs" --target hundred-missions
    fi
    status=0
    HM_NATIVE="$native" HM_WASM="$bld/hundred-missions-node.js" \
      "${node_run[@]}" "$root/tests/web/compare_dumps.mjs" "$root/tests/scripts" || status=1
    if page_test_tools; then
      write_site "$bld/site"
      HM_SITE="$bld/site" HM_NODE_MODULES="$cache/npm/node_modules" HM_SHOTS="$bld/screenshots" \
        node "$root/tests/web/page_test.mjs" || status=1
    else
      echo "web: page test skipped, Debian's chromium or puppeteer-core cannot be installed here"
    fi
    exit $status
    ;;
  frames)
    build_game hundred-missions
    page_test_tools || die "Debian's chromium or puppeteer-core cannot be installed here"
    write_site "$bld/site"
    HM_SITE="$bld/site" HM_NODE_MODULES="$cache/npm/node_modules" HM_DESKTOP_BENCH="$bench" \
      node "$root/tests/web/frame_time.mjs"
    ;;
  out|serve)
    build_game hundred-missions
    [ "$mode" = serve ] && out=$bld/site
    write_site "$out"
    if [ "$mode" = serve ]; then
      echo "web: serving on port $port of every network of this machine (Ctrl-C stops it):"
      echo "  on this machine:                  http://localhost:$port/"
      for ip in $(hostname -I 2>/dev/null); do
        [[ $ip == *:* ]] || echo "  from a phone on the same network: http://$ip:$port/"
      done
      cd "$out" && exec python3 -m http.server --bind 0.0.0.0 "$port"
    fi
    ;;
esac
