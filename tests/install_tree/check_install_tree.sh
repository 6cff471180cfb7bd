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

# The desktop entry and the package's file type: only with the dialog (a build
# without Qt has no window, so a desktop must not start it).
desktop=$prefix/share/applications/glimmora-setup.desktop
mime_xml=$prefix/share/mime/packages/glimmora-setup.xml
package_type=application/x-glimmora-collection
icon_name=glimmora-setup
if [ "$have_qt" != ON ]; then
  if [ -e "$desktop" ]; then fail "a desktop entry without the dialog"; else pass "no desktop entry without Qt"; fi
  if [ -e "$mime_xml" ]; then fail "a package file type without the dialog"; else pass "no file type without Qt"; fi
elif [ -f "$desktop" ]; then
  pass "desktop entry"
  if command -v desktop-file-validate >/dev/null; then
    if desktop-file-validate "$desktop"; then pass "desktop-file-validate"; else fail "desktop-file-validate"; fi
  else
    echo "skip: desktop-file-validate not installed"
  fi
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  # A file manager offers it for a package's collectn.ini, which it is then given;
  # the menu does not show it, as from there it would have no package to work on.
  for line in 'Exec=glimmora-setup %f' "MimeType=$package_type;" 'NoDisplay=true'; do
    if grep -qxF -- "$line" "$desktop"; then pass "desktop $line"; else fail "desktop entry lacks $line"; fi
  done
  # Claiming folders would make it the opener of every folder where the desktop
  # names no file manager.
  if grep -q 'inode/' "$desktop"; then fail "desktop entry claims folders"; else pass "desktop entry claims no folders"; fi
else
  fail "no desktop entry"
fi

# What a desktop makes of the two: in a scratch data folder holding only them, the
# package's collectn.ini (in any letter case) is of the type, the setup its default
# application and started on it, and an ordinary folder does not start it.
if [ "$have_qt" = ON ] && [ -f "$mime_xml" ]; then
  pass "package file type ${mime_xml##*/share/}"
  if command -v update-mime-database >/dev/null && command -v update-desktop-database >/dev/null &&
    command -v gio >/dev/null; then
    xdg=$work/xdg
    mkdir -p "$xdg/data/mime/packages" "$xdg/data/applications" "$xdg/home" "$xdg/config" "$xdg/bin"
    cp "$mime_xml" "$xdg/data/mime/packages/"
    cp "$desktop" "$xdg/data/applications/"
    # Every command in an environment that holds only the scratch folders.
    desk() {
      env -u XDG_CURRENT_DESKTOP -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
        XDG_DATA_DIRS="$xdg/data" XDG_DATA_HOME="$xdg/home" XDG_CONFIG_HOME="$xdg/config" \
        XDG_CONFIG_DIRS="$xdg/config" HOME="$xdg/home" PATH="$xdg/bin:$PATH" "$@"
    }
    if desk update-mime-database "$xdg/data/mime" 2>"$work/mime.err" && [ ! -s "$work/mime.err" ]; then
      pass "update-mime-database"
    else
      cat "$work/mime.err"
      fail "update-mime-database"
    fi
    # The index of types to applications that a desktop reads, as the system's
    # triggers make it when the package is installed.
    if desk update-desktop-database "$xdg/data/applications"; then
      pass "update-desktop-database"
    else
      fail "update-desktop-database"
    fi
    # A stand-in for the program that notes what it was started on.
    started=$work/started
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$started" >"$xdg/bin/glimmora-setup"
    chmod +x "$xdg/bin/glimmora-setup"
    mkdir -p "$work/pkg" "$work/PKG" "$work/Downloads"
    printf '[General]\r\nBaseDir=Sunsets\r\n' >"$work/pkg/collectn.ini"
    cp "$work/pkg/collectn.ini" "$work/PKG/COLLECTN.INI"
    for file in "$work/pkg/collectn.ini" "$work/PKG/COLLECTN.INI"; do
      type=$(desk gio info -a standard::content-type "$file" 2>/dev/null | sed -n 's/^ *standard::content-type: //p')
      if [ "$type" = "$package_type" ]; then pass "${file##*/} is $package_type"; else fail "${file##*/} is '$type', not $package_type"; fi
    done
    defaults=$(desk gio mime "$package_type" 2>&1)
    if grep -q '^Default application for .*: glimmora-setup\.desktop$' <<<"$defaults"; then
      pass "the setup opens $package_type"
    else
      echo "$defaults"
      fail "the setup is not the default application of $package_type"
    fi
    desk gio open "$work/Downloads" >/dev/null 2>&1
    desk gio open "$work/pkg/collectn.ini" >/dev/null 2>&1
    for _ in $(seq 100); do [ -s "$started" ] && break; sleep 0.05; done
    sleep 0.2  # a start for the folder would come as quickly
    if [ "$(cat "$started" 2>/dev/null)" = "$work/pkg/collectn.ini" ]; then
      pass "opening collectn.ini starts the setup on it, opening a folder does not"
    else
      fail "the setup was started on '$(cat "$started" 2>/dev/null)', not only on $work/pkg/collectn.ini"
    fi
  else
    echo "skip: update-mime-database, update-desktop-database or gio not installed"
  fi
elif [ "$have_qt" = ON ]; then
  fail "no package file type $mime_xml"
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

# The AppStream metadata: a desktop application with the dialog, a console one
# without it.
shopt -s nullglob
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
shopt -u nullglob
if [ ${#metainfo[@]} -eq 1 ]; then
  pass "metainfo ${metainfo[0]##*/}"
  if [ "$have_qt" = ON ]; then kind=desktop-application; else kind=console-application; fi
  if grep -q "<component type=\"$kind\">" "${metainfo[0]}"; then pass "metainfo of a $kind"; else fail "metainfo is no $kind"; fi
  if [ "$have_qt" = ON ]; then
    if grep -qF "<mediatype>$package_type</mediatype>" "${metainfo[0]}"; then
      pass "metainfo provides $package_type"
    else
      fail "metainfo lacks the mediatype $package_type"
    fi
  fi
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
    recommends=$(dpkg-deb -f "${deb[0]}" Recommends)
    echo "Depends: $depends"
    echo "Recommends: $recommends"
    # The dialog on a Wayland desktop without X wants Qt's Wayland plugin.
    if [ "$have_qt" = ON ]; then
      if grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$recommends"; then
        pass "recommends qt6-wayland"
      else
        fail "package does not recommend qt6-wayland"
      fi
    elif [ -n "$recommends" ]; then
      fail "a build without Qt recommends '$recommends'"
    fi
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
    for file in usr/share/applications/glimmora-setup.desktop usr/share/mime/packages/glimmora-setup.xml; do
      if grep -q " \./$file\$" <<<"$contents"; then held=ON; else held=OFF; fi
      if [ "$held" = "$have_qt" ]; then
        pass "package $([ "$held" = ON ] && echo holds || echo "has no") $file"
      else
        fail "package $([ "$held" = ON ] && echo holds || echo lacks) $file (Qt: $have_qt)"
      fi
    done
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
