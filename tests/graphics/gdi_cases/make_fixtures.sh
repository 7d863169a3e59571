#!/bin/sh
# Regenerates the fixtures in tests/graphics/fixtures/gdi_cases from Wine: builds the case table as a
# Win32 program with mingw-w64, runs it headless in a private prefix and converts its dump.
# Needs g++-mingw-w64-x86-64, wine, xvfb and python3; the tests themselves need none of them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../fixtures/gdi_cases"
work=$(mktemp -d /tmp/gdi_cases.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -static -o "$work/gdi_cases.exe" \
  "$here/gdi_cases_win.cpp" -lgdi32 -luser32
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
cd "$work"
# The text layout cases measure with Liberation Sans: Wine gets the very file our font engine finds.
wine wineboot -i >/dev/null 2>&1 || true
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp "$(fc-match -f '%{file}' 'Liberation Sans:style=Regular')" "$WINEPREFIX/drive_c/windows/Fonts/"
xvfb-run -a wine "$work/gdi_cases.exe" gdi.dump >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true
python3 "$here/dump_to_png.py" "$work/gdi.dump" "$out"
