#!/usr/bin/env bash
# Checks the Debian package that `cpack --preset release` makes: the files it installs, its control
# data (dependencies found by dpkg-shlibdeps), stripped programs, and lintian's verdict (errors and
# warnings fail; its informational findings are shown).
#   debian_package.sh PACKAGE.deb
set -euo pipefail
package=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[[ -f $package ]] || fail "$package is not there"

dpkg-deb -c "$package" | awk '{ print $6 }' | sed 's|^\./||' >"$work/contents"
expected=(
    usr/bin/tarnwick
    usr/bin/tarnwick-convert
    usr/share/applications/org.tarnwick.Tarnwick.desktop
    usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml
    usr/share/man/man1/tarnwick.1.gz
    usr/share/man/man1/tarnwick-convert.1.gz
    usr/share/man/de/man1/tarnwick.1.gz
    usr/share/man/de/man1/tarnwick-convert.1.gz
    usr/share/man/fr/man1/tarnwick.1.gz
    usr/share/man/fr/man1/tarnwick-convert.1.gz
    usr/share/bash-completion/completions/tarnwick-convert
    usr/share/doc/tarnwick/copyright
    usr/share/doc/tarnwick/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png")
done
expected+=(usr/share/icons/hicolor/scalable/apps/tarnwick.svg)
for file in "${expected[@]}"; do
    grep -qxF "$file" "$work/contents" || fail "the package lacks /$file"
done
# Everything else in it is a folder on the way to those files.
unexpected=$(grep -v '/$' "$work/contents" | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[[ -z $unexpected ]] || fail "the package holds files it should not: $unexpected"

field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == tarnwick ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == 0.2.0.4 ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
for library in libc6 libstdc++6 libxml2 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6; do
    [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
[[ ", $(field Recommends)," == *", qt6-translations-l10n,"* ]] ||
    fail "Recommends lacks qt6-translations-l10n: $(field Recommends)"

dpkg-deb -x "$package" "$work/root"
for program in tarnwick tarnwick-convert; do
    ! readelf -S "$work/root/usr/bin/$program" | grep -q '\.symtab' || fail "/usr/bin/$program is not stripped"
done

command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps test installs it)"
# lintian warns when run as root; that note is no finding about the package.
findings=$(lintian --display-info --fail-on error,warning "$package" 2>&1) || fail "lintian: $findings"
findings=$(grep -v 'running with root privileges' <<<"$findings" || true)
echo "debian_package: $(basename "$package") installs ${#expected[@]} files, depends on: $depends"
echo "lintian: ${findings:-no findings}"
