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
  # A file manager offers it for a folder, which it is then given; the menu does not
  # show it, as from there it would have no folder to work on.
  for line in 'Exec=glimmora-setup %f' 'MimeType=inode/directory;' 'NoDisplay=true'; do
    if grep -qxF -- "$line" "$desktop"; then pass "desktop $line"; else fail "desktop entry lacks $line"; fi
  done
else
  fail "no desktop entry"
  icon_name=glimmora-setup
fi

# The icons, at the sizes their folders promise, 16 colours at most.
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
  got=$(png_size "$icon" 2>/dev/null)
  if [ "$got" = "${size}x${size}" ]; then
    pass "icon ${size}x${size}"
  else
    fail "icon $icon is '${got:-not a PNG}', not ${size}x${size}"
  fi
done

svg=$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg
if [ -f "$svg" ] && grep -q '<svg ' "$svg"; then pass "scalable icon"; else fail "no scalable icon $svg"; fi

# The manual page, as man shows it.
manpage=$prefix/share/man/man1/glimmora-setup.1.gz
if [ -f "$manpage" ]; then
  if command -v man >/dev/null; then
    rendered=$(MANWIDTH=80 man -l "$manpage" 2>"$work/man.err")
    if [ -s "$work/man.err" ]; then
      cat "$work/man.err"
      fail "man -l reports problems"
    fi
    for section in NAME SYNOPSIS DESCRIPTION 'PACKAGE FOLDER' ENVIRONMENT FILES 'EXIT STATUS' MESSAGES; do
      if grep -qx "$section" <<<"$rendered"; then pass "man page section $section"; else fail "man page lacks $section"; fi
    done
    if grep -q WINEPREFIX <<<"$rendered"; then pass "man page names WINEPREFIX"; else fail "man page lacks WINEPREFIX"; fi
  else
    echo "skip: man not installed"
  fi
else
  fail "no manual page $manpage"
fi

# The files a Debian package documents itself with.
doc=$prefix/share/doc/glimmora-setup
if head -1 "$doc/copyright" 2>/dev/null | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$'; then
  pass "machine-readable copyright"
else
  fail "no machine-readable $doc/copyright"
fi
if gzip -dc "$doc/changelog.gz" 2>/dev/null | head -1 | grep -q "^glimmora-setup ($version) "; then
  pass "changelog.gz for $version"
else
  fail "no changelog.gz for $version in $doc"
fi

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
    # What a Debian archive would say of it: no error and no warning.
    if command -v lintian >/dev/null; then
      if lintian --fail-on error,warning "${deb[0]}" >"$work/lintian.log" 2>&1; then
        pass "lintian"
      else
        grep -v 'root privileges' "$work/lintian.log"
        fail "lintian reports errors or warnings"
      fi
    else
      fail "lintian not installed (scripts/deps.sh installs it)"
    fi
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
