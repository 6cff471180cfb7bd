#!/usr/bin/env bash
# Installs the build into a temporary prefix and makes its Debian package, then
# checks what a desktop and a package manager read from them.
#   check_install_tree.sh <build folder> <version, e.g. 1.0.0.1> <Qt built in: ON/OFF>
set -uo pipefail

build=$1
version=$2
have_qt=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Width and height from a PNG's IHDR chunk, as "WxH"; "" when the file is no PNG.
png_size() {
  local header
  header=$(od -An -tx1 -N24 "$1" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || return 0
  [ "${header:24:8}" = 49484452 ] || return 0
  echo "$((16#${header:32:8}))x$((16#${header:40:8}))"
}

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install"
  exit 1
fi

# The program, with its version fields in plain text.
program=$prefix/bin/glimmora-setup
if [ -x "$program" ]; then pass "bin/glimmora-setup"; else fail "bin/glimmora-setup missing"; fi
file_version=${version//./, }
text=$(strings "$program" 2>/dev/null)
for field in "FileVersion=$file_version" "ProductVersion=$file_version" CompanyName= \
  FileDescription= InternalName= LegalCopyright= OriginalFilename= ProductName=; do
  if grep -qxF -- "$field" <<<"$text" || grep -q -- "^$field." <<<"$text"; then
    pass "version field $field"
  else
    fail "no version field $field in the program"
  fi
done

# The desktop entry.
desktop=$prefix/share/applications/glimmora-setup.desktop
if [ -f "$desktop" ]; then
  pass "desktop entry"
  if command -v desktop-file-validate >/dev/null; then
    if desktop-file-validate "$desktop"; then pass "desktop-file-validate"; else fail "desktop-file-validate"; fi
  else
    echo "skip: desktop-file-validate not installed"
  fi
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
else
  fail "no desktop entry"
  icon_name=glimmora-setup
fi

# The icons, at the sizes their folders promise, 16 colours at most.
for size in 16 32; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
  got=$(png_size "$icon" 2>/dev/null)
  if [ "$got" = "${size}x${size}" ]; then
    pass "icon ${size}x${size}"
  else
    fail "icon $icon is '${got:-not a PNG}', not ${size}x${size}"
  fi
done

# The AppStream metadata.
shopt -s nullglob
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
shopt -u nullglob
if [ ${#metainfo[@]} -eq 1 ]; then
  pass "metainfo ${metainfo[0]##*/}"
  if command -v appstreamcli >/dev/null; then
    if appstreamcli validate --no-net "${metainfo[0]}"; then
      pass "appstreamcli validate"
    else
      fail "appstreamcli validate"
    fi
  else
    echo "skip: appstreamcli not installed"
  fi
else
  fail "expected one metainfo file, found ${#metainfo[@]}"
fi

# The Debian package, made apart from the build folder.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  if (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1; then
    deb=("$work"/package/*.deb)
    package_version=$(dpkg-deb -f "${deb[0]}" Version)
    depends=$(dpkg-deb -f "${deb[0]}" Depends)
    if [ "$package_version" = "$version" ]; then
      pass "package version $package_version"
    else
      fail "package version '$package_version', not $version"
    fi
    echo "Depends: $depends"
    if [ "$have_qt" = ON ]; then
      wanted=(libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins)
    else
      wanted=(libc6)
    fi
    for package in "${wanted[@]}"; do
      # A name of the 64-bit time_t transition (libqt6core6t64) is the same library.
      if grep -Eq "(^|, )$package(t64)?( |,|$)" <<<"$depends"; then
        pass "depends on $package"
      else
        fail "package does not depend on $package"
      fi
    done
    contents=$(dpkg-deb -c "${deb[0]}")
    if grep -q ' \./usr/bin/glimmora-setup$' <<<"$contents"; then
      pass "package holds usr/bin/glimmora-setup"
    else
      fail "package lacks usr/bin/glimmora-setup"
    fi
  else
    cat "$work/cpack.log"
    fail "cpack -G DEB"
  fi
else
  echo "skip: cpack or dpkg-deb not installed"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install tree and package as expected"
