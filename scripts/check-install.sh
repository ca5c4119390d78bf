#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a release build into a temporary prefix and checks what arrives there: the files,
# the desktop entry and the AppStream metainfo by their validators, the MIME types by
# building a MIME database from them, the icons' sizes, the man pages, the installed
# programs. Then builds the Debian package and checks its dependencies, its documents and
# lintian's verdict: no error, no warning.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR VERSION WITH_EDITOR
# (VERSION as it is spelled everywhere: 0.66.01.18)
# Exit status: 0 all checks passed, 1 a check failed or a tool it needs is missing.
set -uo pipefail

build=$1 source=$2 version=$3 with_editor=$4
id=io.orveltarn.ClientTools
package=orvel-tarn-client-tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failed=0

fail() { echo "FAIL: $*"; failed=1; }

# Every tool is needed: a check that is skipped would pass without checking.
tools=(file man desktop-file-validate appstreamcli update-mime-database cpack dpkg-deb lintian)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ $failed = 0 ] || exit 1

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"; exit 1
fi

expect() { [ -f "$prefix/$1" ] || fail "not installed: $1"; }
expect bin/ot-table
expect share/doc/$package/copyright
expect share/doc/$package/changelog.gz
pages=(ot-table)
[ "$with_editor" = 1 ] && pages+=(ot-editor)

# The installed ot-table runs and shows the version spelled as the package spells it.
shown=$("$prefix/bin/ot-table" --version 2>&1) || fail "installed ot-table --version: $shown"
[ "$shown" = "ot-table (Orvel Tarn Client Tools) $version" ] ||
  fail "ot-table --version shows '$shown', the version is $version"

# Each man page names the version, and man formats it without a warning.
for page in "${pages[@]}"; do
  gz=share/man/man1/$page.1.gz
  expect "$gz"
  [ -f "$prefix/$gz" ] || continue
  zcat "$prefix/$gz" | head -n 1 | grep -qF "Client Tools $version\"" ||
    fail "$page(1) names another version than $version"
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1): $warnings"
done

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [ "$with_editor" = 1 ]; then
  expect bin/ot-editor
  expect share/applications/$id.desktop
  expect share/metainfo/$id.metainfo.xml
  expect share/mime/packages/$id.xml
  expect share/icons/hicolor/scalable/apps/$id.svg
  for size in 16 32 48 64 128 256; do
    png=share/icons/hicolor/${size}x${size}/apps/$id.png
    expect "$png"
    [ ! -f "$prefix/$png" ] || file "$prefix/$png" | grep -q "PNG image data, $size x $size" ||
      fail "$png: $(file -b "$prefix/$png")"
  done

  # Without a display the window says so in one line and exits 1, instead of Qt's abort.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/ot-editor" 2>&1)
  status=$?
  [ $status = 1 ] && [ "$(wc -l <<<"$out")" = 1 ] && grep -q "no display" <<<"$out" ||
    fail "ot-editor without a display: exit status $status, output: $out"
else
  # Without the window nothing desktop-related is installed; the sources are checked.
  [ ! -e "$prefix/share/applications" ] || fail "a desktop entry without ot-editor"
  desktop=$source/resources/$id.desktop
  metainfo=$build/metainfo/$id.metainfo.xml
fi

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || echo "$out"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli: $out"

# The metainfo names the project's version as its newest release, and the licence.
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "newest release in the metainfo is '$release', not $version"
grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the metainfo names no project licence GPL-3.0-or-later"

# The desktop entry offers exactly our MIME types, and the database built from our file
# knows them by their globs.
types=$(sed -n 's/^MimeType=//p' "$desktop")
[ "$types" = "application/x-orvel-tarn-table;application/x-orvel-tarn-messages;" ] ||
  fail "MimeType=$types"
if [ "$with_editor" = 1 ]; then
  out=$(XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $out"
  [ -z "$out" ] || fail "update-mime-database: $out"
  for pair in 'application/x-orvel-tarn-table:*.bmd' 'application/x-orvel-tarn-messages:*.wtf'; do
    grep -qxF "50:${pair}:cs" "$prefix/share/mime/globs2" || fail "no glob ${pair#*:} for ${pair%%:*}"
  done
fi

# The package: built as make package builds it, but into the temporary folder.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"; exit 1
fi
deb=$(echo "$work"/package/*.deb)
[ -f "$deb" ] || { echo "FAIL: cpack made no single package: $deb"; exit 1; }
shown=$(dpkg-deb --field "$deb" Version)
[ "$shown" = "$version" ] || fail "the package's version is '$shown', not $version"
zcat "$build/doc/changelog.gz" | head -n 1 | grep -qF "($version)" ||
  fail "the package's changelog names another version than $version"
depends=$(dpkg-deb --field "$deb" Depends)
# ot-table writes and reads spreadsheet workbooks with these libraries.
needed=(libc6 libstdc++6 libxlsxwriter4 libminizip1 libexpat1)
[ "$with_editor" = 1 ] &&
  needed+=(libqt6widgets6 qt6-qpa-plugins "fonts-wqy-microhei | fonts-noto-cjk" qt6-translations-l10n)
for need in "${needed[@]}"; do
  grep -qF "$need" <<<"$depends" || fail "the package does not depend on $need: Depends: $depends"
done
dpkg-deb -x "$deb" "$work/unpacked" || fail "dpkg-deb -x $deb"
copyright=$work/unpacked/usr/share/doc/$package/copyright
if [ ! -f "$copyright" ]; then
  fail "the package has no copyright file"
else
  head -n 1 "$copyright" |
    grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the package's copyright file is not in the machine-readable format"
fi

# lintian: any error or warning fails the check; its notes are shown.
lintian "$deb" >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
if grep -q '^[EW]: ' "$work/lintian.log"; then
  fail "lintian reports errors or warnings"
fi

[ $failed = 0 ] || exit 1
echo "install into a temporary prefix, package and lintian: all checks passed"
