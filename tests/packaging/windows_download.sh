#!/usr/bin/env bash
# What a Windows user downloads as a zip: both programs stripped, with version information 0.2.0.4;
# README.txt (and README.de.txt, README.fr.txt: the same in German and French, UTF-8 with a byte
# order mark, with the same commands) and LICENSE.txt for people and the three licence notices, every
# one with CRLF line ends; nothing for developers (README.md). The installer carries version information 0.2.0.4 too.
#   windows_download.sh ZIP INSTALLER
set -euo pipefail
zip=$(realpath "$1") installer=$(realpath "$2")
objdump=x86_64-w64-mingw32-objdump
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cmake -E tar xf "$zip")
top=$(basename "$zip" .zip)
[[ -d $work/$top ]] || { echo "FAIL: the zip has no folder $top" >&2; exit 1; }
found=$(cd "$work/$top" && find . -type f | sed 's#^\./##' | sort | tr '\n' ' ')
expected="LICENSE.txt README.de.txt README.fr.txt README.txt Tarnwick.exe notices/gcc-runtime-libstdc++-libgcc.txt notices/libxml2.txt notices/mingw-w64-runtime-and-winpthreads.txt tarnwick-convert.exe "
[[ $found == "$expected" ]] || fail "the zip holds '$found', not '$expected'"

for text in README.txt README.de.txt README.fr.txt LICENSE.txt notices/*.txt; do
    file=$work/$top/$text
    [[ -f $file ]] || continue
    [[ -s $file ]] || fail "$text is empty"
    # Every line ends in CRLF: no LF without its CR, and the last line ends too.
    LC_ALL=C grep -qE $'(^|[^\r])$' "$file" && fail "$text has lines without CRLF"
    [[ $(tail -c 2 "$file" | od -An -tx1 | tr -d ' \n') == 0d0a ]] || fail "$text does not end in CRLF"
done
grep -qF 'Copyright (c) 2026 the Tarnwick developers' "$work/$top/LICENSE.txt" || fail "LICENSE.txt is not Tarnwick's"
grep -qF 'MIT License' "$work/$top/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
for topic in 'Windows 7 SP1' 'tarnwick-convert [OPTION]... COLLECTION EXPORT_FOLDER' '--summary=json' 'Ctrl+Break' 'HKEY_CURRENT_USER\Software\Tarnwick\Tarnwick\Settings' \
             'reg delete "HKCU\Software\Tarnwick" /f' 'Unknown publisher' 'MIT licence' '/S'; do
    grep -qF -- "$topic" "$work/$top/README.txt" || fail "README.txt does not say '$topic'"
done
# The commands that README.txt gives, indented on lines of their own, are given alike in each language.
commands=$(tr -d '\r' <"$work/$top/README.txt" | grep -E '^    ("%|set |start |if not |reg |Tarnwick-|tarnwick-convert \[|\{"new")')
(($(wc -l <<<"$commands") >= 7)) || fail "README.txt gives only these commands: $commands"
for readme in README.de.txt README.fr.txt; do
    file=$work/$top/$readme
    [[ -f $file ]] || continue
    [[ $(head -c 3 "$file" | od -An -tx1 | tr -d ' \n') == efbbbf ]] || fail "$readme has no byte order mark"
    iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$readme is not UTF-8"
    while IFS= read -r command; do
        tr -d '\r' <"$file" | grep -qxF -- "$command" || fail "$readme does not give '$command'"
    done <<<"$commands"
done

for program in Tarnwick.exe tarnwick-convert.exe; do
    file=$work/$top/$program
    [[ -f $file ]] || continue
    # Stripped: no symbol table and no debugging sections.
    [[ $("$objdump" -h "$file" | grep -c ' \.debug_') == 0 ]] || fail "$program has debugging sections"
    "$objdump" -t "$file" | grep -q 'no symbols' || fail "$program has a symbol table"
    # The manifest's assembly identity carries the version too.
    grep -qaE '<assemblyIdentity type="win32" name="Tarnwick\.[A-Za-z]+" version="0\.2\.0\.4"' "$file" ||
        fail "$program's manifest does not name version 0.2.0.4"
done

# Version information as UTF-16 strings: the programs' and the installer's.
version_of() { strings -el "$1" | grep -A1 -xF "$2" | tail -n 1; }
for file in "$work/$top/Tarnwick.exe" "$work/$top/tarnwick-convert.exe" "$installer"; do
    name=$(basename "$file")
    for key in FileVersion ProductVersion; do
        [[ $(version_of "$file" "$key") == 0.02.0004 ]] || fail "$name: $key is '$(version_of "$file" "$key")'"
    done
    [[ $(version_of "$file" ProductName) == Tarnwick ]] || fail "$name: ProductName is '$(version_of "$file" ProductName)'"
done
size() { stat -c %s "$1"; }
echo "windows_download: Tarnwick.exe $(size "$work/$top/Tarnwick.exe") bytes, tarnwick-convert.exe" \
    "$(size "$work/$top/tarnwick-convert.exe") bytes, installer $(size "$installer") bytes"
exit $((failures > 0))
