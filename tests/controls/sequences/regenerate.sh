#!/bin/sh
# Rebuilds the kept message logs: compiles ../message_sequences.cpp as a Win32 program and runs it
# under Wine on a private prefix and a private X server (Wine's null driver has no top-level windows).
# Needs g++-mingw-w64-x86-64, wine and xvfb.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vyx-sequences.XXXXXX)
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -static -o "$work/sequences.exe" \
  "$here/../message_sequences.cpp" -luser32 -lgdi32
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a sh -c "wine wineboot -i >/dev/null 2>&1; wine '$work/sequences.exe' 'Z:$here' ; wineserver -w"
