#!/usr/bin/env bash
# Builds the setup, lays a demo Wine-style prefix with a stand-in viewer and a demo
# collection package in .demo/, and runs the setup on them: in its dialog when a
# display is set (DISPLAY or WAYLAND_DISPLAY), in the terminal otherwise.
# The prefix is kept between runs, so a second run installs again and shows that
# the viewer profile still lists the collection once. `rm -rf .demo` starts afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target glimmora-setup

root=$PWD
demo=$root/.demo
prefix=$demo/prefix
viewer="$prefix/drive_c/Program Files/Glimmora"
package=$demo/package

# The prefix: drive C: and the Windows directory, as Wine lays them out.
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/windows" "$viewer"
ln -sfn ../drive_c "$prefix/dosdevices/c:"

# The viewer's profile, as the viewer's own installation would leave it.
ini="$prefix/drive_c/windows/glimmora.ini"
if [ ! -f "$ini" ]; then
  printf '[Paths]\r\nProgramPath=C:\\Program Files\\Glimmora\\glimmora.exe\r\n' >"$ini"
fi

# The viewer's launcher: a script standing in for the viewer, which lists the
# collections that the viewer profile records.
cat >"$viewer/sglmexec.exe" <<'LAUNCHER'
#!/bin/sh
ini="$WINEPREFIX/drive_c/windows/glimmora.ini"
{
  echo "Glimmora (demo viewer): collections listed in glimmora.ini:"
  tr -d '\r' <"$ini" | sed -n '/^\[Collections\]/,/^\[/{/=/s/^/  /p}'
} >"$WINEPREFIX/launcher.out"
LAUNCHER
chmod 755 "$viewer/sglmexec.exe"

# The collection package, fresh on every run: a few tiny pictures, the album file,
# the collection profile and the list of files (mixed-case names, CR LF line ends).
rm -rf "$package"
mkdir -p "$package"
ppm() { # name red green blue: a 2 x 2 picture in one colour
  local pixel
  pixel=$(printf '\\%03o\\%03o\\%03o' "$2" "$3" "$4")
  printf "P6\n2 2\n255\n$pixel$pixel$pixel$pixel" >"$package/$1"
}
ppm Sunset1.ppm 255 94 19
ppm sunset2.PPM 250 160 40
ppm Dusk.ppm 90 40 120
ppm afterglow.ppm 200 60 90
printf 'Sunset1.ppm\r\nsunset2.ppm\r\nDusk.ppm\r\nafterglow.ppm\r\n' >"$package/pics.aur"
printf '[General]\r\nBaseDir=Sunsets\r\n' >"$package/collectn.ini"
printf 'Sunset1.PPM\r\nSunset2.ppm\r\nDUSK.ppm\r\nAfterGlow.ppm\r\nPics.aur\r\n' \
  >"$package/filelist.txt"

# The run: the package is the current directory, the prefix is the platform's.
rm -f "$prefix/launcher.out"
echo "== glimmora-setup in $package (WINEPREFIX=$prefix) =="
set +e
(cd "$package" && WINEPREFIX="$prefix" "$root/build/glimmora-setup")
status=$?
set -e
echo "== exit status $status =="

if [ "$status" -eq 0 ]; then
  # The launcher runs on its own after the setup has ended; give it a moment.
  for _ in $(seq 50); do
    [ -s "$prefix/launcher.out" ] && break
    sleep 0.1
  done
  cat "$prefix/launcher.out" 2>/dev/null || echo "(the launcher wrote nothing)"
  echo "Installed in C:\\Program Files\\Glimmora\\Sunsets:"
  ls -l "$viewer/Sunsets"
fi
exit "$status"
