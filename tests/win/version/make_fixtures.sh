#!/bin/sh
# Makes the PE fixtures of the version-resource tests with Debian's mingw-w64 binutils
# (binutils-mingw-w64-x86-64 and binutils-mingw-w64-i686, mingw-w64-common for winver.h). The results are committed, so the
# tests need none of these tools.
set -eu
cd "$(dirname "$0")"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
W=x86_64-w64-mingw32
INC=/usr/share/mingw-w64/include

$W-as --64 -o "$T/start64.o" start.s
i686-w64-mingw32-as -o "$T/start32.o" start.s
$W-windres -I "$INC" -F pe-x86-64 version.rc "$T/ver64.o"
$W-windres -I "$INC" -F pe-i386 version.rc "$T/ver32.o"
$W-windres -F pe-x86-64 other.rc "$T/other64.o"

# 64-bit program and 32-bit library with the same version resource.
$W-ld -m i386pep -s --entry start -o app64.exe "$T/start64.o" "$T/ver64.o"
i686-w64-mingw32-ld -s --dll --entry start -o lib32.dll "$T/start32.o" "$T/ver32.o"
# Resources, but no version among them; and no resources at all.
$W-ld -m i386pep -s --entry start -o noversion64.exe "$T/start64.o" "$T/other64.o"
$W-ld -m i386pep -s --entry start -o plain64.exe "$T/start64.o"
ls -l app64.exe lib32.dll noversion64.exe plain64.exe
