#!/usr/bin/env bash
# Builds the software renderer for 64-bit ARM (NEON kernels) and runs its tests
# under qemu. Installs what it needs on Debian 12 (as root or through sudo).
# Exits non-zero when anything fails.
#   scripts/cross-test.sh [build folder]   (default: build/aarch64)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/aarch64}"
jobs="${QC_JOBS:-$(nproc)}"

packages=(cmake ninja-build pkg-config g++-aarch64-linux-gnu qemu-user googletest libhwy-dev)
bash "$root/scripts/apt-install.sh" cross-test "${packages[@]}"

toolchain="$root/cmake/aarch64-linux-gnu.cmake"
mkdir -p "$build"

# googletest for the target, from the sources Debian ships.
gtest_prefix="$build/googletest"
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "cross-test: building googletest for aarch64"
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$build/googletest-build" -j "$jobs" >/dev/null
  cmake --install "$build/googletest-build" >/dev/null
fi

# Highway's headers are the same for every architecture; only they are put on
# the target's include path, not the rest of the host's /usr/include.
hwy_headers="$build/hwy-include"
mkdir -p "$hwy_headers"
ln -sfn /usr/include/hwy "$hwy_headers/hwy"

echo "cross-test: configuring the renderer for aarch64"
cmake -S "$root" -B "$build/project" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQC_RENDER_KERNELS_ONLY=ON -DQC_BUILD_BENCH=OFF \
  -DQC_SKIP_MODULES="assets;framework/testing;framework/src/store;framework/src/media;framework/src/scene;Classes;platform;tests;bench;scripts" \
  -DQC_HWY_INCLUDE_DIR="$hwy_headers" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest"
cmake --build "$build/project" -j "$jobs"

echo "cross-test: running the renderer's tests under qemu-aarch64"
ctest --test-dir "$build/project" --output-on-failure -j "$jobs"
