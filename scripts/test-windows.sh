#!/usr/bin/env bash
# Builds the Windows test programs (scripts/build-windows.sh) and runs them under Wine,
# in a throw-away prefix with one wineserver started and warmed once: a program then
# costs its own run, not Wine's start and the wait for Wine's helpers to let go of
# its output. Fails when a test fails or when no test ran. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build-windows.sh

export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/glimmora-wine-XXXXXX")
export WINEPREFIX
unset DISPLAY WAYLAND_DISPLAY
stop_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

start=$SECONDS
wineserver -p
# Wine's helpers start with the first program and stay with the server: give them
# no pipe of ours to hold.
wineboot -i </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - start)) s"

ctest --test-dir build-windows --output-on-failure --no-tests=error -j"$(nproc)"
