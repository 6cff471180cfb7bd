#!/usr/bin/env bash
# Starts an X server in memory (Xvfb) with a window manager (openbox), as a desktop
# would run the dialog, and prints its display name (":5") once the window manager
# has taken the screen. Both stop when the process OWNER ends (a benchmark's shell).
#
#   display=$(bench/x_session.sh $$)
set -euo pipefail

owner=${1:?usage: x_session.sh OWNER-PID}
log=$(mktemp "${TMPDIR:-/tmp}/glimmora-x.XXXXXX")

# Xvfb picks a free display itself and writes its number on fd 3 once it accepts
# connections.
exec 4< <(
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>&1 >>"$log" 2>&1 &
  echo "pid $!"
)
read -r _ xvfb <&4
display=
read -r -t 10 number <&4 && display=:$number
if [ -z "$display" ]; then
  echo "x_session.sh: Xvfb did not start:" >&2
  cat "$log" >&2
  kill "$xvfb" 2>/dev/null || true
  exit 1
fi

DISPLAY=$display openbox --sm-disable >>"$log" 2>&1 &
wm=$!
# openbox sets the desktop count on the root window once it manages the screen.
wm_ready() {
  local desktops
  desktops=$(DISPLAY=$display xdotool get_num_desktops 2>/dev/null) || return 1
  [ "${desktops:-0}" -gt 0 ]
}
for _ in $(seq 100); do
  wm_ready && break
  sleep 0.05
done
if ! wm_ready; then
  echo "x_session.sh: openbox did not start:" >&2
  cat "$log" >&2
  kill "$wm" "$xvfb" 2>/dev/null || true
  exit 1
fi

# The reaper: outlives this script, not its owner.
(
  while kill -0 "$owner" 2>/dev/null; do sleep 0.5; done
  kill "$wm" "$xvfb" 2>/dev/null || true
  rm -f "$log"
) </dev/null >/dev/null 2>&1 &
disown

echo "$display"
