#!/usr/bin/env bash
# Installs the Debian packages the build, the asset generator and the tests need.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang lld libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libpng-dev zlib1g-dev libfreetype-dev
  libsdl2-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev
  libcairo2-dev librsvg2-dev python3 python3-cairo
  sox libsox-fmt-all espeak-ng festival festvox-us-slt-hts rubberband-cli ffmpeg
  fonts-bebas-neue fonts-comic-neue fonts-dejavu-core fonts-dosis
  libpixman-1-dev qtbase5-dev libhwy-dev optipng
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  xvfb xauth x11-apps imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is already installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
