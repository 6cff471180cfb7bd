#!/usr/bin/env bash
# Starts an X server in memory (Xvfb) with a window manager (openbox), as a desktop
# would run the dialog, and prints its display name (":5") once the window manager
# has taken the screen. Both stop when the process OWNER ends (a benchmark's shell).
#
#   display=$(bench/x_session.sh $$)
set -euo pipefail

owner=${1:?usage: x_session.sh OWNER-PID}
log=$(mktemp "${TMPDIR:-/tmp}/glimmora-x.XXXXXX")
display='' xvfb='' wm=''

wm_ready() { # openbox sets the desktop count on the root window once it manages it
  local desktops
  desktops=$(DISPLAY=$display xdotool get_num_desktops 2>/dev/null) || return 1
  [ "${desktops:-0}" -gt 0 ]
}

start() {
  local number=''
  # Xvfb picks a free display itself and writes its number on fd 3 once it accepts
  # connections.
  exec 4< <(
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>&1 >>"$log" 2>&1 &
    echo "pid $!"
  )
  read -r _ xvfb <&4
  read -r -t 10 number <&4 || true
  exec 4<&-
  [ -n "$number" ] || return 1
  display=:$number
  DISPLAY=$display openbox --sm-disable >>"$log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    wm_ready && return 0
    sleep 0.05
  done
  return 1
}

# Another server starting at the same moment can take the display number: try again.
started=false
for _ in 1 2 3; do
  if start; then
    started=true
    break
  fi
  kill $wm $xvfb 2>/dev/null || true
  wm='' xvfb=''
done
if ! $started; then
  echo "x_session.sh: Xvfb and openbox did not start:" >&2
  cat "$log" >&2
  rm -f "$log"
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
