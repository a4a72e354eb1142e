#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop gets: the program, its desktop
# entry and AppStream metadata (validated as desktops and software centres read them) and the icon.
#   installed_files.sh CMAKE BUILD-FOLDER
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

[[ -x $prefix/bin/tarnwick ]] || fail "bin/tarnwick is not installed"
desktop=$prefix/share/applications/org.tarnwick.Tarnwick.desktop
metainfo=$prefix/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml
icon=$prefix/share/icons/hicolor/32x32/apps/tarnwick.png
for file in "$desktop" "$metainfo" "$icon"; do
    [[ -f $file ]] || fail "${file#"$prefix"/} is not installed"
done

desktop-file-validate "$desktop"
grep -qx 'Exec=tarnwick' "$desktop" || fail "the desktop entry does not start tarnwick"
grep -qx 'Icon=tarnwick' "$desktop" || fail "the desktop entry does not name the installed icon"
appstreamcli validate --no-net --pedantic "$metainfo"
grep -q '<release version="0.02.0004"' "$metainfo" || fail "the AppStream release is not 0.02.0004"

# A PNG's IHDR holds width and height as 32-bit big-endian numbers at byte 16.
[[ $(od -An -j16 -N8 -tx1 "$icon" | tr -d ' \n') == 0000002000000020 ]] || fail "the installed icon is not 32 x 32"
echo "installed_files: program, desktop entry, metadata and icon are in place and valid"
