#!/usr/bin/env bash
# Installs the built suite into a scratch prefix, builds this folder's program against it twice
# (with find_package and with pkg-config), runs both and checks that their pictures are not blank.
#   check_install.sh <suite build dir> <pngcheck program>
set -euo pipefail
build=$1
pngcheck=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

cmake -S "$here" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > "$work/configure.log"
cmake --build "$work/cmake" > "$work/build.log"
VYX_DISPLAY=headless "$work/cmake/consumer" "$work/cmake.png"
"$pngcheck" "$work/cmake.png"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046
g++ -o "$work/consumer-pc" "$here/consumer.cpp" $(pkg-config --cflags --libs richlabels)
LD_LIBRARY_PATH=$prefix/lib VYX_DISPLAY=headless "$work/consumer-pc" "$work/pkgconfig.png"
"$pngcheck" "$work/pkgconfig.png"
echo "installed suite found by CMake and by pkg-config"
