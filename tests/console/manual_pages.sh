#!/usr/bin/env bash
# The translated manual pages as the build makes them: each renders without a warning, has a NAME line
# that mandb reads, and keeps every section, option and example of the English page (a paragraph that
# lost its markup or an option would show here); their catalogues leave no paragraph untranslated.
#   manual_pages.sh BUILT_PACKAGING_DIR CATALOGUES_DIR PAGE... (the pages as "tarnwick-convert.1")
set -uo pipefail
built=$1 catalogues=$2
shift 2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

declare -A name_heading=([de]=BEZEICHNUNG [fr]=NOM)
declare -A options_heading=([de]=OPTIONEN [fr]=OPTIONS)

for catalogue in "$catalogues"/*.po; do
    left=$(msgattrib --untranslated "$catalogue"; msgattrib --only-fuzzy "$catalogue")
    [[ -z $left ]] || fail "$catalogue: paragraphs without a translation:"$'\n'"$left"
done

# The parts of a page that a translation keeps: its sections and tagged paragraphs (".SH", ".TP"),
# and every option, signal and example command written in bold.
skeleton() { grep -oE '^\.(SH|SS|TP)' "$1"; }
bold_words() { grep -oE '\\-\\-[a-z=-]+|SIG[A-Z]+|jq|crontab' "$1" | sort; }

checked=0
for language in "${!name_heading[@]}"; do
    for page in "$@"; do
        english=$built/$page translated=$built/man/$language/$page
        [[ -f $translated.gz ]] || { fail "$language/$page.gz was not made"; continue; }
        checked=$((checked + 1))
        warnings=$(groff -man -ww -z -K utf8 "$translated" 2>&1)
        [[ -z $warnings ]] || fail "$language/$page: groff warns: $warnings"
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$translated.gz" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "$language/$page: man warns: $warnings"
        rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$translated.gz" 2>/dev/null)
        command=${page%.1}
        [[ $rendered == *"${name_heading[$language]}"*"$command - "* ]] ||
            fail "$language/$page has no ${name_heading[$language]} line for $command"
        lexgrog "$translated.gz" | grep -qF "\"$command - " || fail "$language/$page: lexgrog finds no whatis entry"
        diff <(skeleton "$english") <(skeleton "$translated") >/dev/null ||
            fail "$language/$page: its sections and paragraphs differ from the English page's"
        diff <(bold_words "$english") <(bold_words "$translated") >&2 ||
            fail "$language/$page: options, signals or commands differ from the English page's"
        if [[ $command == tarnwick-convert ]]; then
            [[ $rendered == *"${options_heading[$language]}"*"--create-folder"*"--summary=json"* ]] ||
                fail "$language/$page: no options section"
        fi
        # Not a paragraph left in English.
        english_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$english" 2>/dev/null)
        for sentence in "writes one small disc-ID file" "stored when the window closes" "The run finished."; do
            [[ $english_text != *"$sentence"* || $rendered != *"$sentence"* ]] ||
                fail "$language/$page is English in '$sentence'"
        done
    done
done
((checked == 2 * $#)) || fail "$checked translated pages checked, not $((2 * $#))"
((failures == 0)) || exit 1
echo "manual pages: $checked translated pages checked"
