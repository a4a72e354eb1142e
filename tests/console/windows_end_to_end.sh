#!/usr/bin/env bash
# tarnwick-convert.exe under Wine, end to end: for both sample exports it must write byte for byte what
# the Linux converter writes, with non-ASCII collection and export paths (Greek and Cyrillic too, which
# the ANSI code page of `argv` cannot hold); its messages reach a
# redirected standard error as UTF-8 (lines end in CRLF, as the C runtime's text mode writes them) and
# a console as the same characters; a title that Windows refuses in a file name ends the run with a
# message naming the file.
#   windows_end_to_end.sh WINE CONVERT_EXE LINUX_CONVERT SAMPLES_DIR
set -uo pipefail
wine=$1 exe=$2 linux=$3 samples=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The Windows form of a Linux path: Wine shows the Linux root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
run_windows() { "$wine" "$exe" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/status"; }

[[ -x "$linux" ]] || { echo "the Linux converter $linux is missing: build the dev preset first" >&2; exit 1; }

found_sample=false
for sample in collection-4-titles.xml collection-32-titles.xml; do
    [[ -f "$samples/$sample" ]] || continue
    found_sample=true
    mkdir -p "$work/linux-$sample" "$work/Sammlung ä Ω/$sample" "$work/Zoë Жанр Ausgabe/$sample"
    "$linux" "$samples/$sample" "$work/linux-$sample" >/dev/null || fail "$sample: the Linux converter failed"
    cp "$samples/$sample" "$work/Sammlung ä Ω/$sample/Sammlung é.xml"
    run_windows "$(windows_path "$work/Sammlung ä Ω/$sample/Sammlung é.xml")" \
        "$(windows_path "$work/Zoë Жанр Ausgabe/$sample")"
    [[ "$(cat "$work/status")" == 0 && "$(cat "$work/out")" == $'Finished!\r' ]] ||
        fail "$sample: status $(cat "$work/status"), out '$(cat "$work/out")', err '$(cat "$work/err")'"
    [[ -n "$(ls "$work/linux-$sample")" ]] || fail "$sample: nothing written"
    diff -r "$work/linux-$sample" "$work/Zoë Жанр Ausgabe/$sample" >&2 || fail "$sample: the files differ"
done
$found_sample || echo "sample exports not found: only the generic checks run"

cat >"$work/c.xml" <<'XML'
<Collection><DVD><Title>Zoë</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>
XML
sed 's/Zoë/A|B/' "$work/c.xml" >"$work/refused.xml"
mkdir -p "$work/out-folder"

# Two missing non-ASCII levels, made by --create-folder.
run_windows "$(windows_path "$work/c.xml")" "$(windows_path "$work/Neu ü/Zoë")" --create-folder
[[ "$(cat "$work/status")" == 0 ]] || fail "--create-folder: $(cat "$work/err")"
cmp -s "$work/Neu ü/Zoë/Zoë_1A.dvdid.xml" <("$linux" "$work/c.xml" "$work/out-folder" >/dev/null &&
    cat "$work/out-folder/Zoë_1A.dvdid.xml") || fail "--create-folder: the file differs or is missing"

# A missing folder is named in the message as typed, in UTF-8.
missing=$(windows_path "$work/Zoë fehlt")
run_windows "$(windows_path "$work/c.xml")" "$missing"
[[ "$(cat "$work/status")" == 1 ]] || fail "missing folder: status $(cat "$work/status")"
grep -qF "\"$missing\"" "$work/err" || fail "missing folder: '$missing' not in '$(cat "$work/err")'"

# On a console (a pseudo-terminal, which Wine turns into one) the message shows the text as it is;
# bytes written past WriteConsoleW would come out in the console's code page, garbled.
console_folder=$(windows_path "$work/Zoë Жанр")
LANG=C.UTF-8 timeout 120 script -qec "'$wine' '$exe' '$(windows_path "$work/c.xml")' '$console_folder'" /dev/null \
    >"$work/console" 2>&1
grep -qF "Zoë Жанр" "$work/console" || fail "console: 'Zoë Жанр' not shown in: $(cat -v "$work/console")"

# Windows refuses "|" in a file name: the run ends, naming the file, and writes nothing.
mkdir -p "$work/refused"
run_windows "$(windows_path "$work/refused.xml")" "$(windows_path "$work/refused")"
[[ "$(cat "$work/status")" == 3 ]] || fail "refused name: status $(cat "$work/status")"
grep -qF "Could not write \"$(windows_path "$work/refused")\\A|B_1A.dvdid.xml\": " "$work/err" ||
    fail "refused name: message '$(cat "$work/err")'"
[[ -z "$(ls -A "$work/refused")" ]] || fail "refused name: something was written"

exit $((failures > 0))
