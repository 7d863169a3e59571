#!/bin/sh
# Runs probe.c under Wine (wine, g++-mingw-w64-x86-64) over the PE fixtures and a few files that are
# no PE image, and writes wine_results.txt, which the tests compare with. Needs no display.
set -eu
cd "$(dirname "$0")"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
x86_64-w64-mingw32-gcc -O1 -o "$T/probe.exe" probe.c -lversion
cp ../*.exe ../*.dll "$T/"
printf 'hello text\r\n' > "$T/text.txt"
cp /bin/true "$T/elf.bin"
: > "$T/empty.bin"
mkdir "$T/dir"
cd "$T"
WINEDEBUG=-all WINEPREFIX="$T/prefix" wine probe.exe app64.exe lib32.dll noversion64.exe plain64.exe \
  text.txt elf.bin empty.bin missing.exe dir 2>/dev/null | tr -d '\r' > results.txt
cd - > /dev/null
cp "$T/results.txt" wine_results.txt
