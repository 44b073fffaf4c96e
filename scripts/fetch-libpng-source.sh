#!/usr/bin/env bash
# Fetches Debian's libpng source package (signature-checked against its .dsc)
# and unpacks it with Debian's patches, for a fuzz build that instruments
# libpng itself: cmake --preset fuzz -DQC_FUZZ_LIBPNG_SOURCE="$(bash scripts/fetch-libpng-source.sh)"
# Prints the unpacked folder. Usage: scripts/fetch-libpng-source.sh [DIR] (default build/libpng-src)
# The system's package lists and sources are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=$(realpath -m "${1:-build/libpng-src}")
if [ -f "$dest/src/png.h" ]; then echo "$dest/src"; exit 0; fi
command -v dpkg-source >/dev/null || { echo "fetch-libpng-source: dpkg-source (dpkg-dev) is needed" >&2; exit 1; }
uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
uri=${uri:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mkdir -p "$dest/apt/parts" "$dest/apt/lists/partial"
cat > "$dest/apt/parts/src.sources" <<X
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
X
apt=(apt-get -qq -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dest/apt/parts"
     -o Dir::State::Lists="$dest/apt/lists")
"${apt[@]}" update >&2
(cd "$dest" && "${apt[@]}" source --download-only libpng1.6 >&2)
dsc=$(ls "$dest"/libpng1.6_*.dsc | head -n 1)
rm -rf "$dest/src"
dpkg-source -q -x "$dsc" "$dest/src" >&2
echo "$dest/src"
