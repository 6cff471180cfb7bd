#!/usr/bin/env bash
# Installs what the build, the demo and the tests need and the machine lacks.
# As root it runs apt-get; otherwise it prints the exact line to run.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  clang libclang-rt-14-dev clang-format
  desktop-file-utils appstream dpkg-dev file locales
  time strace lintian tmux man-db
  xvfb openbox xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

line="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "This machine lacks: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  sudo sh -c '$line'" >&2
  exit 1
fi
