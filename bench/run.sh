#!/usr/bin/env bash
# Times glimmora-setup against what a user would use instead: `cp -r` for a folder of
# pictures, `dd bs=10240` (the setup's own buffer size) and `cp` for one big file.
# Builds in Release, lays its data in a temporary folder and prints one line per
# figure as `name: value`; the lines ending in a target are the ratios judged.
#
#   bench/run.sh                      every figure (about 10 minutes)
#   bench/run.sh small bytes          some: syscalls small pictures scaling huge bytes dialog
#                                     memory registration flush blank_profile
#   BENCH_RUNS=7 bench/run.sh         runs per command (default 7; the median counts)
#   BENCH_DATA=/var/tmp/gb bench/run.sh   keep the generated data there for later runs
#
# Every setup run gets a fresh target: the target folder is deleted and the viewer
# profile rewritten between runs, outside the timing, and what the last run left
# dirty is written back before the next run starts. The two commands of a pair run
# alternately, caches warm for both. The setup waits 500 ms before it starts and
# 400 ms after it has started the launcher; both are subtracted from its times (and
# the start-up with them measured apart as setup.fixed_ms), so the figures show work.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-release}
runs=${BENCH_RUNS:-7}
figures=("$@")
[ ${#figures[@]} -eq 0 ] && figures=(syscalls small pictures scaling huge bytes dialog memory registration flush blank_profile)

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target glimmora-setup >/dev/null
setup=$build/glimmora-setup

if [ -n "${BENCH_DATA:-}" ]; then
  data=$BENCH_DATA
  mkdir -p "$data"
else
  data=$(mktemp -d "${TMPDIR:-/tmp}/glimmora-bench.XXXXXX")
  trap 'rm -rf "$data"' EXIT
fi
work=$data/work # what the runs write; emptied between runs
mkdir -p "$work"

fixed_delay_us=900000 # the 500 ms timer and the 400 ms pause

# --- the prefix: drive C:, the Windows directory, the viewer and its no-op launcher --
prefix=$data/prefix
viewer=$prefix/drive_c/Viewer
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/windows" "$viewer"
ln -sfn ../drive_c "$prefix/dosdevices/c:"
# As in every prefix Wine makes, z: is the host's root; the packages are found there.
ln -sfn / "$prefix/dosdevices/z:"
printf '#!/bin/sh\nexit 0\n' >"$viewer/sglmexec.exe"
chmod 755 "$viewer/sglmexec.exe"
reset_profile() {
  printf '[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n' >"$prefix/drive_c/windows/glimmora.ini"
}
export XDG_RUNTIME_DIR=$data/xdg # Qt asks for one
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# --- packages ---------------------------------------------------------------------
# package NAME COUNT SIZE: COUNT files of SIZE random bytes named PicNNNNN.JPG on disk
# and listed as pICNNNNN.jpg (CR LF), so every lookup misses the exact spelling.
package() {
  local dir=$data/$1 count=$2 size=$3
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$count" -gt 0 ]; then
      local width=${#count}
      [ "$width" -lt 5 ] && width=5
      [ "$count" -le 100000 ] && width=5
      head -c $((count * size)) /dev/urandom |
        (cd "$dir" && split -b "$size" -a "$width" -d --additional-suffix=.JPG - Pic)
      seq -f "pIC%0${width}g.jpg" 0 $((count - 1)) | sed 's/$/\r/' >"$dir/filelist.txt"
    else
      : >"$dir/filelist.txt"
    fi
    printf '[General]\r\nBaseDir=%s\r\n' "$1" >"$dir/collectn.ini"
    touch "$dir/.complete"
  fi
  echo "$dir"
}

# --- timing -----------------------------------------------------------------------
# Each timed command runs under /usr/bin/time for its CPU time and peak memory; the
# wall time comes from the shell's clock around it. Results: $wall_us $cpu_us $rss_kb.
usage=$work/.usage
# Returns the command's exit status.
timed() {
  local t0 t1 status=0 user sys
  t0=${EPOCHREALTIME/./}
  /usr/bin/time -f '%U %S %M' -o "$usage" "$@" || status=$?
  t1=${EPOCHREALTIME/./}
  wall_us=$((t1 - t0))
  # A failed command adds a line of its own before the figures.
  read -r user sys rss_kb < <(tail -n 1 "$usage")
  cpu_us=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1e6 }')
  return "$status"
}

# Writes back what the last run left dirty before the next one starts, so that no run
# pays for the writeback of the one before it.
settle() { sync; }

# run_setup PACKAGE_DIR [dialog]: one install into a fresh target, standard output to
# a file; fails the bench when the setup fails or leaves a file out.
run_setup() {
  local dir=$1 mode=${2:-terminal} base expected
  base=$(basename "$dir")
  rm -rf "${viewer:?}/$base"
  reset_profile
  settle
  local -a envs=(-u DISPLAY -u WAYLAND_DISPLAY)
  [ "$mode" = dialog ] && envs=(-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$x_display")
  [ "$mode" = offscreen ] && envs=(DISPLAY=:bench QT_QPA_PLATFORM=offscreen)
  cd "$dir"
  if ! timed env "${envs[@]}" WINEPREFIX="$prefix" "$setup" >"$work/out.txt" 2>"$work/err.txt"; then
    echo "glimmora-setup failed in $dir:" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  cd "$root"
  expected=$(grep -c . "$dir/filelist.txt" || true)
  if [ "$expected" -gt 0 ] && [ "$(find "$viewer/$base" -type f | wc -l)" -ne "$expected" ]; then
    echo "glimmora-setup left files out in $viewer/$base" >&2
    exit 1
  fi
  wall_us=$((wall_us - fixed_delay_us))
}

run_cp() { # cp -r of a package's files into an empty folder
  rm -rf "$work/cp"
  mkdir "$work/cp"
  settle
  timed cp -r "$1/." "$work/cp"
}

# cp -r followed by a flush of the file system it wrote to: the same promise as the
# setup's, whose files are on disk before the profile names them.
run_cp_synced() {
  rm -rf "$work/cp"
  mkdir "$work/cp"
  settle
  timed sh -c 'cp -r "$1/." "$2" && sync -f "$2"' sh "$1" "$work/cp"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
judge() { # ratio limit: "(target <= limit: met)" or "... missed"
  awk -v r="$1" -v l="$2" 'BEGIN { printf "(target <= %s: %s)", l, (r <= l ? "met" : "missed") }'
}
say() { printf '%s: %s\n' "$1" "$2"; }

# pair NAME DIR LIMIT [synced]: setup against cp -r of the same package, alternated;
# with "synced" also against cp -r and a flush, shown beside the judged ratio.
pair() {
  local name=$1 dir=$2 limit=$3 synced=${4:-} i
  local -a setup_wall=() setup_cpu=() cp_wall=() cp_cpu=() synced_wall=()
  for ((i = 0; i < runs; i++)); do
    run_setup "$dir"
    setup_wall+=("$wall_us") setup_cpu+=("$cpu_us")
    run_cp "$dir"
    cp_wall+=("$wall_us") cp_cpu+=("$cpu_us")
    if [ -n "$synced" ]; then
      run_cp_synced "$dir"
      synced_wall+=("$wall_us")
    fi
  done
  local sw cw
  sw=$(median "${setup_wall[@]}")
  cw=$(median "${cp_wall[@]}")
  say "$name.setup_ms" "$(ms "$sw")"
  say "$name.cp_ms" "$(ms "$cw")"
  say "$name.setup_cpu_ms" "$(ms "$(median "${setup_cpu[@]}")")"
  say "$name.cp_cpu_ms" "$(ms "$(median "${cp_cpu[@]}")")"
  local r
  r=$(ratio "$sw" "$cw")
  say "$name.setup/cp" "$r $(judge "$r" "$limit")"
  if [ -n "$synced" ]; then
    local yw
    yw=$(median "${synced_wall[@]}")
    say "$name.cp_and_sync_ms" "$(ms "$yw")"
    say "$name.setup/cp_and_sync" "$(ratio "$sw" "$yw") (both flush what they wrote)"
  fi
}

fixed() { # a one-file install: the fixed delays and the program's start-up
  local dir i
  local -a walls=()
  dir=$(package one 1 4096)
  for ((i = 0; i < runs; i++)); do
    run_setup "$dir"
    walls+=($((wall_us + fixed_delay_us)))
  done
  say setup.fixed_ms "$(ms "$(median "${walls[@]}")") (one-file install, wall; 900 ms of it is the timer delay and the pause, subtracted from every setup figure below)"
}

small() { pair small_files "$(package small 20000 4096)" 1.5 synced; }

pictures() { pair pictures "$(package pictures 5000 65536)" 2.0; }

# The system calls of one install (strace -f -c, every process), per file: the calls of
# 1,000 files less those of one file, over 999, so the list pass and the copy pass of a
# file are counted and the program's start and end are not.
syscall_count() { # PACKAGE_DIR: total calls of one install
  local dir=$1 base
  base=$(basename "$dir")
  rm -rf "${viewer:?}/$base"
  reset_profile
  cd "$dir"
  env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" \
    strace -f -c -o "$work/strace.txt" "$setup" >"$work/out.txt" 2>"$work/err.txt" ||
    { cat "$work/err.txt" >&2; exit 1; }
  cd "$root"
  awk '$NF == "total" { print $4 }' "$work/strace.txt" # % time, seconds, usecs/call, calls
}

syscalls() {
  local one many
  one=$(syscall_count "$(package one 1 4096)")
  many=$(syscall_count "$(package syscalls 1000 4096)")
  say syscalls.one_file_run "$one"
  say syscalls.1000_files_run "$many"
  # Where they go, for the record: the calls made 1,000 times or more.
  say syscalls.1000_files_by_call "$(awk '$NF != "total" && $4 ~ /^[0-9]+$/ && $4 >= 1000 {
      printf "%s%s=%s", sep, $NF, $4; sep = " " }' "$work/strace.txt")"
  local per
  per=$(awk -v a="$many" -v b="$one" 'BEGIN { printf "%.1f", (a - b) / 999 }')
  say syscalls.per_file "$per $(judge "$per" 16)"
}

# flush: what the one syncfs before the registration costs on 20,000 files of 4 KiB,
# timed by strace on that call alone (the rest of the run is not traced), against the
# whole run's work.
flush() {
  local dir i base
  dir=$(package small 20000 4096)
  base=$(basename "$dir")
  local -a flush_us=() walls=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "${viewer:?}/$base"
    reset_profile
    settle
    cd "$dir"
    timed env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" \
      strace -f -T --seccomp-bpf -e trace=syncfs -o "$work/flush.txt" "$setup" \
      >"$work/out.txt" 2>"$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }
    cd "$root"
    walls+=($((wall_us - fixed_delay_us)))
    flush_us+=("$(awk -F'<' '/syncfs/ { sub(/>.*/, "", $NF); s += $NF * 1e6 } END { printf "%d", s }' \
      "$work/flush.txt")")
  done
  say flush.20000_files_syncfs_ms "$(ms "$(median "${flush_us[@]}")")"
  say flush.20000_files_run_ms "$(ms "$(median "${walls[@]}")") (the whole run's work, under strace)"
}

scaling() {
  local count i first=""
  for count in 1000 10000 100000; do
    local dir
    dir=$(package "scale$count" "$count" 4096)
    local -a walls=()
    for ((i = 0; i < runs; i++)); do
      run_setup "$dir"
      walls+=("$wall_us")
    done
    local per_file
    per_file=$(awk -v us="$(median "${walls[@]}")" -v n="$count" 'BEGIN { printf "%.2f", us / n }')
    say "scaling.$count.us_per_file" "$per_file"
    [ -z "$first" ] && first=$per_file
    last=$per_file
  done
  local r
  r=$(ratio "$last" "$first")
  say "scaling.100000/1000" "$r $(judge "$r" 1.1)"
}

huge() { # 200,000 entries, each a small file of its own: the whole run, delays included
  local dir i
  dir=$(package huge 200000 16)
  local -a walls=()
  for ((i = 0; i < runs; i++)); do
    run_setup "$dir"
    walls+=($((wall_us + fixed_delay_us)))
  done
  local w
  w=$(awk -v us="$(median "${walls[@]}")" 'BEGIN { printf "%.1f", us / 1e6 }')
  say huge.200000_entries_s "$w $(judge "$w" 12)"
}

bytes() {
  local dir i
  dir=$data/big
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    head -c $((1024 * 1024 * 1024)) /dev/urandom >"$dir/Big.BIN"
    printf 'big.bin\r\n' >"$dir/filelist.txt"
    printf '[General]\r\nBaseDir=big\r\n' >"$dir/collectn.ini"
    touch "$dir/.complete"
  fi
  local -a setup_wall=() dd_wall=() cp_wall=()
  for ((i = 0; i < runs; i++)); do
    run_setup "$dir"
    setup_wall+=("$wall_us")
    rm -rf "${viewer:?}/big"
    rm -f "$work/big.dd"
    settle
    timed dd if="$dir/Big.BIN" of="$work/big.dd" bs=10240 status=none
    dd_wall+=("$wall_us")
    rm -f "$work/big.dd" "$work/big.cp"
    settle
    timed cp "$dir/Big.BIN" "$work/big.cp"
    cp_wall+=("$wall_us")
    rm -f "$work/big.cp"
  done
  local sw dw cw r
  sw=$(median "${setup_wall[@]}")
  dw=$(median "${dd_wall[@]}")
  cw=$(median "${cp_wall[@]}")
  say bytes.setup_ms "$(ms "$sw")"
  say bytes.dd_10240_ms "$(ms "$dw")"
  say bytes.cp_ms "$(ms "$cw")"
  r=$(ratio "$sw" "$dw")
  say "bytes.setup/dd" "$r $(judge "$r" 1.10)"
  say "bytes.setup/cp" "$(ratio "$sw" "$cw") (no target: cp copies in the kernel)"
}

dialog() { # on an X server with a window manager, where every paint is a round trip
  local dir i
  dir=$(package dialog 5000 4096)
  x_display=$("$root/bench/x_session.sh" $$)
  local -a dialog_wall=() offscreen_wall=() terminal_wall=()
  for ((i = 0; i < runs; i++)); do
    run_setup "$dir" dialog
    if grep -q 'running in the terminal' "$work/err.txt"; then
      echo "no dialog on $x_display:" >&2
      cat "$work/err.txt" >&2
      exit 1
    fi
    dialog_wall+=("$wall_us")
    run_setup "$dir" offscreen
    offscreen_wall+=("$wall_us")
    run_setup "$dir"
    terminal_wall+=("$wall_us")
  done
  local dw ow tw r
  dw=$(median "${dialog_wall[@]}")
  ow=$(median "${offscreen_wall[@]}")
  tw=$(median "${terminal_wall[@]}")
  say dialog.dialog_ms "$(ms "$dw") (5000 x 4 KiB, Xvfb and openbox)"
  say dialog.offscreen_ms "$(ms "$ow")"
  say dialog.terminal_ms "$(ms "$tw")"
  r=$(ratio "$dw" "$tw")
  say "dialog.dialog/terminal" "$r $(judge "$r" 1.3)"
  say "dialog.offscreen/terminal" "$(ratio "$ow" "$tw") (no target: nothing reaches a screen)"
}

memory() {
  local empty full i
  empty=$(package empty 0 0)
  full=$(package scale50000 50000 4096)
  local -a base=() peak=()
  for ((i = 0; i < 3; i++)); do
    # An empty list ends with "No files to install" (exit 1): the baseline.
    cd "$empty"
    timed env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" "$setup" >"$work/out.txt" 2>&1 ||
      true
    cd "$root"
    base+=("$rss_kb")
    run_setup "$full"
    peak+=("$rss_kb")
  done
  local b p
  b=$(median "${base[@]}")
  p=$(median "${peak[@]}")
  say memory.empty_list_peak_kib "$b"
  say memory.50000_entries_peak_kib "$p"
  local per
  per=$(awk -v b="$b" -v p="$p" 'BEGIN { printf "%.0f", (p - b) * 1024 / 50000 }')
  say memory.bytes_per_entry "$per $(judge "$per" 300)"
}

# registration: a one-file install into a viewer profile that lists 200,000
# collections, and into one whose CollectionCount is 2147483647 with three entries.
# The figure is the whole run's work (fixed delays taken off), an upper bound on what
# the registration takes.
registration() {
  local dir i name profile_file=$prefix/drive_c/windows/glimmora.ini
  dir=$(package one 1 4096)
  local big=$data/profile_200000.ini huge=$data/profile_huge_count.ini
  if [ ! -f "$big" ]; then
    {
      printf '[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n[Status]\r\nCollectionCount=200000\r\n[Collections]\r\n'
      seq 1 200000 | awk '{ printf "%d=C:\\Viewer\\Collection%d\\pics.aur\r\n", $1, $1 }'
    } >"$big"
  fi
  printf '[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n[Status]\r\nCollectionCount=2147483647\r\n[Collections]\r\n1=C:\\A\\pics.aur\r\n2=C:\\B\\pics.aur\r\n3=C:\\C\\pics.aur\r\n' >"$huge"
  for name in 200000_entries:$big huge_count:$huge; do
    local -a walls=()
    for ((i = 0; i < runs; i++)); do
      rm -rf "${viewer:?}/one"
      cp "${name#*:}" "$profile_file"
      cd "$dir"
      timed env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" "$setup" >"$work/out.txt" 2>&1
      cd "$root"
      if ! grep -q 'pics.aur' <(tail -c 200 "$profile_file") ||
        [ "$(wc -c <"$profile_file")" -le "$(wc -c <"${name#*:}")" ]; then
        echo "the registration into ${name%%:*} wrote nothing" >&2
        exit 1
      fi
      walls+=($((wall_us - fixed_delay_us)))
    done
    local w
    w=$(ms "$(median "${walls[@]}")")
    say "registration.${name%%:*}_ms" "$w $(judge "$w" 500)"
  done
}

# blank_profile: a one-file install into a viewer profile of 10 MB of empty lines
# after its [Paths] section. A line without a key costs only its bytes, and the profile
# is split once per registration: the peak memory stays within a few times 10 MB.
blank_profile() {
  local dir i profile_file=$prefix/drive_c/windows/glimmora.ini blank=$data/profile_blank.ini
  dir=$(package one 1 4096)
  if [ ! -f "$blank" ]; then
    {
      printf '[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n'
      head -c 10000000 /dev/zero | tr '\0' '\n'
    } >"$blank"
  fi
  local -a walls=() peaks=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "${viewer:?}/one"
    cp "$blank" "$profile_file"
    cd "$dir"
    timed env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" "$setup" >"$work/out.txt" 2>&1
    cd "$root"
    if ! grep -q 'pics.aur' <(tail -c 200 "$profile_file"); then
      echo "the registration into the blank profile wrote nothing" >&2
      exit 1
    fi
    walls+=($((wall_us - fixed_delay_us)))
    peaks+=("$rss_kb")
  done
  local p
  p=$(median "${peaks[@]}")
  say blank_profile.10mb_ms "$(ms "$(median "${walls[@]}")")"
  say blank_profile.10mb_peak_kib "$p $(judge "$p" 65536)"
}

say bench.runs "$runs (median of each)"
say bench.data "$data"
fixed
for figure in "${figures[@]}"; do
  case $figure in
    syscalls | small | pictures | scaling | huge | bytes | dialog | memory | registration | flush | blank_profile)
      "$figure"
      ;;
    *)
      echo "unknown figure: $figure (syscalls small pictures scaling huge bytes dialog memory registration flush blank_profile)" >&2
      exit 2
      ;;
  esac
done
rm -rf "${viewer:?}"/*/ "$work"
