#!/usr/bin/env bash
# Builds zlib, libpng and FreeType for WebAssembly from Debian's source
# packages, into a cache folder outside the sources (default build/web-libs).
# The versions are pinned; a pinned version that the archive no longer serves
# (a later security update replaced it) is replaced by the archive's current
# one, with a line that says so. Nothing is built twice: a stamp names what the
# cache holds.
# Usage: scripts/web-libs.sh [CACHE_DIR]   (prints nothing else on success but progress)
set -euo pipefail
cd "$(dirname "$0")/.."

cache=$(realpath -m "${1:-build/web-libs}")
prefix="$cache/prefix"
pins=(
  "zlib=1:1.2.13.dfsg-1"
  "libpng1.6=1.6.39-2+deb12u5"
  "freetype=2.12.1+dfsg-5+deb12u4"
)
stamp="$cache/stamp"
want="${pins[*]} emcc=$(emcc --version 2>/dev/null | head -1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$prefix/lib/libfreetype.a" ]; then
  echo "web-libs: cached in $prefix"
  exit 0
fi

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6

# A private source list: the system's own lists and sources stay untouched.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$cache/src"
sources=/etc/apt/sources.list.d/debian.sources
main_uri=$(awk '/^URIs:/{print $2; exit}' "$sources" 2>/dev/null || true)
main_uri=${main_uri:-http://deb.debian.org/debian}
sec_uri=$(awk '/^URIs:/{u=$2} /^Suites:.*security/{print u; exit}' "$sources" 2>/dev/null || true)
sec_uri=${sec_uri:-http://deb.debian.org/debian-security}
cat > "$apt_dir/parts/src.sources" <<EOF
Types: deb-src
URIs: $main_uri
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: $sec_uri
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
# Lists and caches of its own too, so that no root is needed.
mkdir -p "$apt_dir/cache/archives/partial"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
echo "web-libs: reading the source package lists"
apt-get "${apt_opts[@]}" update -qq

fetch() {  # fetch NAME=VERSION: downloads (signature-checked) and unpacks into src/NAME
  local name=${1%%=*} version=${1#*=}
  local dir="$cache/src/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$name=$version" >/dev/null 2>&1); then
    local now
    now=$(apt-cache "${apt_opts[@]}" showsrc "$name" | awk '/^Version:/{print $2; exit}')
    echo "web-libs: $name $version is no longer served; using $now"
    (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$name=$now" >/dev/null)
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

rm -rf "$prefix"
mkdir -p "$prefix"

echo "web-libs: zlib"
src=$(fetch "${pins[0]}")
(cd "$src" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
  emmake make -j "$jobs" libz.a >/dev/null && emmake make install >/dev/null)

cmake_lib() {  # cmake_lib SRC BUILD [cmake args...]
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

echo "web-libs: libpng"
src=$(fetch "${pins[1]}")
cmake_lib "$src" "$cache/build/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"

echo "web-libs: freetype"
src=$(fetch "${pins[2]}")
cmake_lib "$src" "$cache/build/freetype" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"

for lib in libz.a libpng16.a libfreetype.a; do
  [ -f "$prefix/lib/$lib" ] || { echo "web-libs: $lib was not built" >&2; exit 1; }
done
echo "$want" > "$stamp"
echo "web-libs: built into $prefix"
