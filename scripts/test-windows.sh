#!/usr/bin/env bash
# Builds the Windows test programs (scripts/build-windows.sh) and runs them under Wine,
# in a throw-away prefix with one wineserver started and warmed once: a program then
# costs its own run, not Wine's start and the wait for Wine's helpers to let go of
# its output. Fails when a test fails or when no test ran. The dialog's tests make
# windows: they get a display of their own (Xvfb), never the user's.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build-windows.sh

export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/glimmora-wine-XXXXXX")
export WINEPREFIX
unset WAYLAND_DISPLAY
xvfb_pid=
stop_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap stop_wine EXIT

start=$SECONDS
# The first free display number: Xvfb writes it once it is ready to be used.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 display_number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
exec {display_fd}<&-
export DISPLAY=":$display_number"
wineserver -p
# Wine's helpers start with the first program and stay with the server: give them
# no pipe of ours to hold.
wineboot -i </dev/null >/dev/null 2>&1
# Windows of their own, not handed to a window manager: there is none, and Wine would
# wait a second or two for one at each window that goes.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - start)) s"

ctest --test-dir build-windows --output-on-failure --no-tests=error -j"$(nproc)"
