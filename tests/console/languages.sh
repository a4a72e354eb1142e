#!/usr/bin/env bash
# tarnwick-convert in the user's language: under each locale of the table its help and its complaints
# on standard error are in that language (English for a language without a catalogue), while standard
# output and the exit statuses, which scripts read, are the same in every language. No compiled locale
# is needed: the language comes from the variables themselves. The Windows build runs under Wine,
# which takes the user's UI language from the locale variables of the Wine process.
#   languages.sh linux|windows CONVERT [LAUNCHER]
set -uo pipefail
platform=$1 convert=$2 launcher=${3:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run "VARIABLE=value ..." ARGUMENTS...: the program under only these locale variables; its standard
# output, standard error (CRLF taken off) and exit status land in out, err and status.
run() {
    local variables=$1
    shift
    local command=("$convert" "$@")
    [[ -z $launcher ]] || command=("$launcher" "${command[@]}")
    # shellcheck disable=SC2086
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $variables "${command[@]}" >out.raw 2>err.raw
    echo $? >status
    tr -d '\r' <out.raw >out
    # The launcher is a bash script, and bash warns of a locale that glibc has not compiled.
    tr -d '\r' <err.raw | grep -v '^bash: warning: setlocale: ' >err
}

printf '<Collection><DVD><Title>A</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>' >c.xml
mkdir reference

# variables | first line of the help | the complaint about "--bogus" | the hint after it | a missing folder
# shellcheck disable=SC1111  # the German quotes are the text itself
cases_linux=(
    "LANG=de_DE.UTF-8|Aufruf: tarnwick-convert [OPTION]... SAMMLUNG EXPORTORDNER|tarnwick-convert: unbekannte Option \"--bogus\"|„tarnwick-convert --help“ liefert weitere Informationen.|kein solcher Ordner (--create-folder legt ihn an)"
    "LANG=fr_FR.UTF-8|Usage : tarnwick-convert [OPTION]... COLLECTION DOSSIER_EXPORT|tarnwick-convert: option inconnue \"--bogus\"|Saisissez « tarnwick-convert --help » pour plus d’informations.|aucun dossier de ce nom (--create-folder le crée)"
    "LANGUAGE=fr LANG=de_DE.UTF-8|Usage : tarnwick-convert [OPTION]... COLLECTION DOSSIER_EXPORT|tarnwick-convert: option inconnue \"--bogus\"|Saisissez « tarnwick-convert --help » pour plus d’informations.|aucun dossier de ce nom (--create-folder le crée)"
    "LANG=C|Usage: tarnwick-convert [OPTION]... COLLECTION EXPORT_FOLDER|tarnwick-convert: unknown option \"--bogus\"|Try 'tarnwick-convert --help' for more information.|no such folder (--create-folder creates it)"
    "LANG=pt_BR.UTF-8|Usage: tarnwick-convert [OPTION]... COLLECTION EXPORT_FOLDER|tarnwick-convert: unknown option \"--bogus\"|Try 'tarnwick-convert --help' for more information.|no such folder (--create-folder creates it)"
)
# Wine starts each program anew with the locale of its environment. It takes LANG only where glibc
# has the locale compiled; LC_ALL it takes in any case.
cases_windows=("LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8${cases_linux[0]#LANG=de_DE.UTF-8}"
    "LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8${cases_linux[1]#LANG=fr_FR.UTF-8}" "${cases_linux[3]}")
if locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    cases_windows+=("${cases_linux[0]}")
fi
if [[ $platform == windows ]]; then cases=("${cases_windows[@]}"); else cases=("${cases_linux[@]}"); fi

# What standard output and the statuses are in English, to compare every language with.
run "LANG=C" --version
version=$(cat out)
[[ $version == "tarnwick-convert "* ]] || fail "--version printed '$version'"
run "LANG=C" --dry-run c.xml reference
dry_run=$(cat out)
[[ $(cat status) == 0 && $dry_run == *"Finished!" ]] || fail "English dry run: $(cat status) '$dry_run'"

for entry in "${cases[@]}"; do
    IFS='|' read -r variables usage unknown hint missing <<<"$entry"
    # The French texts hold no-break spaces where the table has plain ones, for readability.
    nbsp=$'\u00a0'
    normalised() { sed "s/$nbsp/ /g" "$1"; }

    run "$variables" --help
    [[ $(cat status) == 0 ]] || fail "$variables --help: status $(cat status)"
    [[ $(normalised out | head -n 1) == "$usage" ]] || fail "$variables --help: '$(head -n 1 out)', expected '$usage'"
    [[ -s err ]] && fail "$variables --help: standard error '$(cat err)'"

    run "$variables" --bogus
    [[ $(cat status) == 2 ]] || fail "$variables --bogus: status $(cat status)"
    [[ -s out ]] && fail "$variables --bogus: standard output '$(cat out)'"
    [[ $(normalised err) == "$unknown"$'\n'"$hint" ]] || fail "$variables --bogus: '$(cat err)'"

    run "$variables" c.xml no-such-folder
    [[ $(cat status) == 1 ]] || fail "$variables missing folder: status $(cat status)"
    [[ -s out ]] && fail "$variables missing folder: standard output '$(cat out)'"
    grep -qF "$missing" <(normalised err) || fail "$variables missing folder: '$(cat err)'"

    run "$variables" --version
    [[ $(cat out) == "$version" && $(cat status) == 0 ]] || fail "$variables --version: '$(cat out)'"

    run "$variables" --dry-run c.xml reference
    [[ $(cat status) == 0 && $(cat out) == "$dry_run" ]] ||
        fail "$variables dry run: status $(cat status), '$(cat out)', expected '$dry_run'"

    rm -rf converted && mkdir converted
    run "$variables" c.xml converted
    [[ $(cat status) == 0 && $(cat out) == "Finished!" ]] ||
        fail "$variables run: status $(cat status), standard output '$(cat out)'"
    [[ -f converted/A_1A.dvdid.xml ]] || fail "$variables run: no file written"
done

((failures == 0)) || exit 1
echo "languages: ${#cases[@]} locales checked"
