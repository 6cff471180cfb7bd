#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build-windows/ (for now the
# layers that need no host, and their tests; scripts/test-windows.sh runs them under
# Wine). Installs the cross compiler, GoogleTest's source and Wine with apt-get when
# run as root, and prints the install line otherwise.
#
#   scripts/build-windows.sh                                x86_64, warnings as errors
#   GLIMMORA_WINDOWS_ARCH=i686 scripts/build-windows.sh     32-bit, into build-windows-i686/
#
# The 32-bit build installs no Wine: running it needs wine32 from the i386 architecture,
# which a kernel without 32-bit emulation cannot run, and once installed it takes over
# the `wine` command for 64-bit programs too.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${GLIMMORA_WINDOWS_ARCH:-x86_64}
case "$arch" in
  x86_64) build=build-windows compiler_packages=(gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64)
          wine_packages=(wine wine64 xvfb) ;;
  i686)   build=build-windows-i686 compiler_packages=(gcc-mingw-w64-i686 g++-mingw-w64-i686)
          wine_packages=() ;;
  *) echo "GLIMMORA_WINDOWS_ARCH must be x86_64 or i686, not '$arch'" >&2; exit 64 ;;
esac
packages=(cmake make googletest "${compiler_packages[@]}" "${wine_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  line="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "This machine lacks: ${missing[*]}" >&2
    echo "Install them as root with:" >&2
    echo "  sudo sh -c '$line'" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  start=$SECONDS
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
  echo "Installed in $((SECONDS - start)) s"
fi

cmake -S . -B "$build" --toolchain "cmake/toolchain-mingw-$arch.cmake" -DGLIMMORA_WERROR=ON \
  >/dev/null
cmake --build "$build" -j"$(nproc)"
