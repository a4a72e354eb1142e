#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop gets: both programs, the
# desktop entry and AppStream metadata (validated as desktops and software centres read them), the
# icons of every size and the manual pages (formatted as man does, with every warning on).
#   installed_files.sh CMAKE BUILD-FOLDER
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for program in tarnwick tarnwick-convert; do
    [[ -x $prefix/bin/$program ]] || fail "bin/$program is not installed"
done
desktop=$prefix/share/applications/org.tarnwick.Tarnwick.desktop
metainfo=$prefix/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml
for file in "$desktop" "$metainfo"; do
    [[ -f $file ]] || fail "${file#"$prefix"/} is not installed"
done

# Hints and warnings count too: only a clean validation passes.
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $validation"
[[ -z $validation ]] || fail "desktop-file-validate: $validation"
grep -qx 'Exec=tarnwick' "$desktop" || fail "the desktop entry does not start tarnwick"
grep -qx 'Icon=tarnwick' "$desktop" || fail "the desktop entry does not name the installed icon"
# The class that the Qt window gives its X11 window (its application name), so that a dock groups the
# running window with its launcher.
grep -qx 'StartupWMClass=Tarnwick' "$desktop" || fail "the desktop entry names no StartupWMClass=Tarnwick"
appstreamcli validate --no-net --pedantic "$metainfo"
# The name, the comment and the summary in every shipped language, from its catalogue, and each one
# translated (the name stays the program's).
for language in de fr; do
    for key in Name GenericName Comment Keywords; do
        english=$(grep -m1 "^$key=" "$desktop") || fail "the desktop entry has no $key"
        translated=$(grep -m1 "^$key\[$language\]=" "$desktop") || fail "the desktop entry has no $key[$language]"
        [[ $key == Name || ${translated#*=} != "${english#*=}" ]] || fail "$key[$language] is the English one: $translated"
    done
    for element in name summary p; do
        grep -q "<$element xml:lang=\"$language\">[^<]" "$metainfo" ||
            fail "the AppStream metadata has no <$element xml:lang=\"$language\">"
    done
done
grep -qxF 'Comment[de]=Macht aus einem Sammlungsexport von DVD Profiler Disc-ID-Dateien' "$desktop" ||
    fail "Comment[de] is not the catalogue's: $(grep '^Comment\[de\]' "$desktop")"
grep -qF '<summary xml:lang="fr">Transformer un export de collection de DVD en fichiers d’ID de disque</summary>' \
    "$metainfo" || fail "the French summary is not the catalogue's: $(grep 'summary xml:lang="fr"' "$metainfo")"
grep -q '<release version="0.02.0004"' "$metainfo" || fail "the AppStream release is not 0.02.0004"
grep -qx '  <project_license>MIT</project_license>' "$metainfo" || fail "the AppStream metadata names no MIT project licence"

# The licence: MIT (Debian calls it Expat), with the permission text of LICENSE word for word.
copyright=$prefix/share/doc/tarnwick/copyright
[[ -f $copyright ]] || fail "share/doc/tarnwick/copyright is not installed"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not name the MIT (Expat) licence"
grep -qx 'Copyright: 2026 the Tarnwick developers' "$copyright" || fail "the copyright file names no copyright holder"
! grep -qi 'all rights reserved' "$copyright" || fail "the copyright file still reserves all rights"
licence_words() { tr -s ' \n.' ' ' | sed 's/^ //; s/ $//'; }
permission=$(sed -n '/^Permission is hereby granted/,$p' "$(dirname "$0")/../../LICENSE" | licence_words)
[[ $(sed -n '/^License: Expat$/,$p' "$copyright" | sed -n '/Permission is hereby granted/,$p' | licence_words) == "$permission" ]] ||
    fail "the copyright file's licence text is not that of LICENSE"

# The drawing itself for desktops that draw SVG, and a PNG of each size (a PNG's IHDR holds width and
# height as 32-bit big-endian numbers at byte 16).
scalable=$prefix/share/icons/hicolor/scalable/apps/tarnwick.svg
cmp -s "$scalable" "$(dirname "$0")/../../packaging/tarnwick.svg" || fail "the scalable icon is not packaging/tarnwick.svg"
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/tarnwick.png
    [[ -f $icon ]] || fail "${icon#"$prefix"/} is not installed"
    printf -v expected '%08x%08x' "$size" "$size"
    [[ $(od -An -j16 -N8 -tx1 "$icon" | tr -d ' \n') == "$expected" ]] || fail "${icon#"$prefix"/} is not $size x $size"
done

for page in tarnwick tarnwick-convert; do
    manual=$prefix/share/man/man1/$page.1.gz
    [[ -f $manual ]] || fail "share/man/man1/$page.1.gz is not installed"
    warnings=$(zcat "$manual" | groff -man -ww -z 2>&1)
    [[ -z $warnings ]] || fail "$page.1: groff warns: $warnings"
    warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page.1: man warns: $warnings"
    [[ $(MANWIDTH=80 man -l "$manual" 2>/dev/null) == *"$page - "* ]] || fail "$page.1 has no NAME line for $page"
    # lexgrog reads the NAME section as mandb and apropos do.
    lexgrog "$manual" | grep -qF "\"$page - " || fail "$page.1: lexgrog finds no whatis entry: $(lexgrog "$manual" 2>&1)"
done
# The converter's page shows a first run, a scheduled one and the JSON read by a script.
examples=$(MANWIDTH=200 man -l "$prefix/share/man/man1/tarnwick-convert.1.gz" 2>/dev/null | sed -n '/^EXAMPLES/,/^SEE ALSO/p')
for example in '--create-folder' '0 3 * * * tarnwick-convert --quiet' '--summary=json' '--dry-run'; do
    [[ $examples == *"$example"* ]] || fail "tarnwick-convert.1 has no example with '$example'"
done

# The bash completion, as bash-completion loads it (a file named after the command): the options after
# "-", XML files and folders for the collection, folders for the export folder, nothing after both.
completion=$prefix/share/bash-completion/completions/tarnwick-convert
[[ -f $completion ]] || fail "share/bash-completion/completions/tarnwick-convert is not installed"
mkdir -p "$prefix/try/films" "$prefix/try/-dash"
touch "$prefix/try/Collection.xml" "$prefix/try/notes.txt"
completed() {
    (cd "$prefix/try" && bash --norc --noprofile -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _tarnwick_convert; printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' completion "$completion" "$@")
}
while IFS='|' read -r words expected; do
    read -r -a words_array <<<"$words"
    [[ $words == *' ' ]] && words_array+=("")
    [[ $(completed "${words_array[@]}") == "$expected" ]] ||
        fail "completion of '$words': '$(completed "${words_array[@]}")', expected '$expected'"
done <<'CASES'
tarnwick-convert --s|--summary=json
tarnwick-convert --d|--dry-run
tarnwick-convert -q |-dash Collection.xml films
tarnwick-convert Collection.xml |-dash films
tarnwick-convert Collection.xml films |
tarnwick-convert -- -|-dash
CASES
echo "installed_files: programs, desktop entry, metadata, icons, manual pages and the bash completion are in place and valid"
