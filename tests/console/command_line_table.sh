#!/usr/bin/env bash
# tarnwick-convert as a user meets it on the command line, on either build: one table of arguments to
# (exit status, standard output, standard error), run in a folder of its own with relative paths, so
# that both builds take the same table. The Windows build runs under Wine; its redirected lines end in
# CRLF, which is taken off before the comparison.
#   command_line_table.sh linux|windows CONVERT [LAUNCHER]
set -uo pipefail
platform=$1 convert=$2 launcher=${3:-}

# The table is English, whatever language the caller speaks.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0 cases=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
run() {
    if [[ -n $launcher ]]; then "$launcher" "$convert" "$@"; else "$convert" "$@"; fi
}
if [[ $platform == windows ]]; then sep='\' pattern_sep='\\'; else sep=/ pattern_sep=/; fi

disc() { printf '<DVD><Title>%s</Title><Discs><Disc><DiscIDSideA>%s</DiscIDSideA></Disc></Discs></DVD>' "$1" "$2"; }
printf '<Collection>%s%s%s%s</Collection>' "$(disc A 3482D75624A7364D)" "$(disc B 1111222233334444)" \
    "$(disc C 12)" '<DVD><Title>D</Title><Discs/></DVD>' >c.xml
cp c.xml ./-x.xml
printf '<Collection><DVD>' >broken.xml
printf 'a file' >plain-file
mkdir out

# The expected texts: "~" in front makes the rest a bash pattern; "%/" stands for the platform's folder
# separator. Every line of standard error but the hint after wrong arguments starts with the program's
# name.
matches() {
    local actual=$1 expected=$2
    if [[ $expected == "~"* ]]; then
        # In a pattern "\" stands for itself only when escaped.
        local pattern=${expected:1}
        pattern=${pattern//%\//"$pattern_sep"}
        # shellcheck disable=SC2053
        [[ $actual == $pattern ]]
    else
        [[ $actual == "${expected//%\//"$sep"}" ]]
    fi
}
# expect PLATFORMS NAME STATUS OUT ERR ARGUMENTS...: PLATFORMS is "both", "linux" or "windows".
expect() {
    local platforms=$1 name=$2 status=$3 out=$4 err=$5
    shift 5
    [[ $platforms == both || $platforms == "$platform" ]] || return 0
    cases=$((cases + 1))
    local actual_status=0
    run "$@" >"$work/.out" 2>"$work/.err" || actual_status=$?
    local actual_out actual_err
    actual_out=$(tr -d '\r' <"$work/.out")
    actual_err=$(tr -d '\r' <"$work/.err")
    [[ $actual_status == "$status" ]] || fail "$name: exit status $actual_status, expected $status; err: $actual_err"
    matches "$actual_out" "$out" || fail "$name: standard output"$'\n'"$actual_out"$'\n'"expected"$'\n'"$out"
    matches "$actual_err" "$err" || fail "$name: standard error"$'\n'"$actual_err"$'\n'"expected"$'\n'"$err"
    local line
    [[ -n $actual_err ]] || return 0
    while IFS= read -r line; do
        [[ $line == "tarnwick-convert: "* || $line == "Try 'tarnwick-convert --help' for more information." ]] ||
            fail "$name: a line of standard error without the program's name: $line"
    done <<<"$actual_err"
}

try="Try 'tarnwick-convert --help' for more information."
# A relative export folder is named with its whole path, in the working folder.
finished_err='~tarnwick-convert: 2 disc-ID files* in "?*%/out%/": *
tarnwick-convert: 1 *identifier*"C", disc 1, side A.
tarnwick-convert: 1 title*no disc*'

# Help and version.
expect both help 0 '~Usage: tarnwick-convert [[]OPTION[]]... COLLECTION EXPORT_FOLDER
*' '' --help
expect both short-help 0 '~Usage: tarnwick-convert*' '' -h c.xml
expect linux help-names-signals 0 '~*128 + the signal when Ctrl-C, SIGTERM or SIGHUP stopped it*' '' --help
expect windows help-names-keys 0 '~*130 Ctrl+C, 149 Ctrl+Break, 143 the console closed*' '' --help
expect windows slash-question-mark 0 '~Usage: tarnwick-convert*' '' '/?'
expect windows dash-question-mark 0 '~Usage: tarnwick-convert*' '' -?
expect linux dash-question-mark 2 '' "tarnwick-convert: unknown option \"-?\"
$try" -?
expect both version 0 '~tarnwick-convert 0.[0-9][0-9].[0-9][0-9][0-9][0-9]' '' --version
expect both short-version 0 '~tarnwick-convert 0.[0-9][0-9].[0-9][0-9][0-9][0-9]' '' -V

# Wrong arguments: the error and one line of help, and an argument's controls quoted.
expect both no-arguments 2 '' "tarnwick-convert: expected a collection file and an export folder
$try"
expect both unknown-option 2 '' "tarnwick-convert: unknown option \"--force\"
$try" c.xml out --force
expect both escape-in-option 2 '' "tarnwick-convert: unknown option \"--\\x1B]0;PWNED\\x07\"
$try" $'--\e]0;PWNED\a' x
expect both escape-in-short-option 2 '' "tarnwick-convert: unknown option \"-\\x1B\"
$try" $'-\e]0;PWNED\a' x
expect both escape-in-third-path 2 '' "tarnwick-convert: too many arguments: \"\\x1B[2J\" is a third path
$try" c.xml out $'\e[2J'
expect both unknown-summary 2 '' "tarnwick-convert: unknown summary \"xml\" (--summary=json or --summary=text)
$try" --summary=xml c.xml out

# The checks in a terminal's words.
expect both missing-collection 1 '' 'tarnwick-convert: "nothere.xml": no such file' nothere.xml out
expect both escape-in-collection-path 1 '' 'tarnwick-convert: "\x1B]0;PWNED\x07.xml": no such file' \
    $'\e]0;PWNED\a.xml' out
expect both empty-collection-path 1 '' 'tarnwick-convert: no collection file given: its path is empty' '' out
expect both empty-export-path 1 '' 'tarnwick-convert: no export folder given: its path is empty' c.xml ''
expect both collection-is-a-folder 1 '' 'tarnwick-convert: "out": a folder, not a file' out out
expect both missing-folder 1 '' '~tarnwick-convert: "?*%/missing": no such folder (--create-folder creates it)' \
    c.xml missing
expect both export-path-is-a-file 1 '' '~tarnwick-convert: "?*%/plain-file": a file, not a folder' \
    c.xml plain-file --create-folder
expect both line-break-in-export-path 1 '' 'tarnwick-convert: "out\nx": a path cannot hold a line break, and this one holds one' \
    c.xml $'out\nx' --create-folder
expect both line-break-after-export-path 0 'Finished!' '' -q c.xml $'out\n'

expect both invalid-collection 1 '' '~tarnwick-convert: invalid collection file "broken.xml": line 1: *' \
    broken.xml out
expect both folder-cannot-be-created 3 '' '~tarnwick-convert: could not create folder "?*%/plain-file*": *' \
    c.xml plain-file/out --create-folder

# A run, its rerun, and "--" before a collection whose name begins with "-".
expect both first-run 0 'Finished!' "$finished_err" c.xml out
expect both double-dash 0 'Finished!' "$finished_err" -- -x.xml out

# --quiet: nothing on standard error but what went wrong.
expect both quiet 0 'Finished!' '' -q c.xml out
expect both long-quiet-failure 1 '' 'tarnwick-convert: "nothere.xml": no such file' --quiet nothere.xml out

# --summary=json: the counts of "Finished!" as one JSON object, with the keys that the README lists.
rm out/B_1A.dvdid.xml
printf 'older' >out/A_1A.dvdid.xml
json_keys='"new":1,"updated":1,"up_to_date":0,"numbered":0,"repeated":0,"passed_over":1,"titles":4,"titles_sharing_a_name":0,"titles_without_discs":1,"sides_without_identifier":3'
expect both json 0 "{$json_keys}" "$finished_err" \
    --summary=json c.xml out
expect both json-rerun 0 '{"new":0,"updated":0,"up_to_date":2,"numbered":0,"repeated":0,"passed_over":1,"titles":4,"titles_sharing_a_name":0,"titles_without_discs":1,"sides_without_identifier":3}' '' \
    --summary=json --quiet c.xml out

# --dry-run: one line a file, nothing written, no folder created.
printf 'older' >out/A_1A.dvdid.xml
rm out/B_1A.dvdid.xml
before=$(ls -l --time-style=full-iso out; cat out/*)
expect both dry-run 0 'updated "A_1A.dvdid.xml"
new "B_1A.dvdid.xml"
Finished!' '~tarnwick-convert: dry run: nothing was written; a run would have done this:
tarnwick-convert: 2 disc-ID files* in "?*%/out%/": *
tarnwick-convert: 1 *identifier*' -n c.xml out
[[ $(ls -l --time-style=full-iso out; cat out/*) == "$before" ]] || fail "dry-run: the export folder changed"
expect both dry-run-new-folders 0 "~new folder \"?*%/new\"
new folder \"?*%/new/out\"
new \"A_1A.dvdid.xml\"
new \"B_1A.dvdid.xml\"
{\"new\":2,\"updated\":0,\"up_to_date\":0,\"numbered\":0,\"repeated\":0,\"passed_over\":1,\"titles\":4,\"titles_sharing_a_name\":0,\"titles_without_discs\":1,\"sides_without_identifier\":3}" '' \
    --dry-run --create-folder --summary=json -q c.xml new/out
[[ ! -e new ]] || fail "dry-run-new-folders: a folder was created"
run c.xml out >/dev/null 2>&1
rm out/B_1A.dvdid.xml
expect both dry-run-up-to-date 0 'up to date "A_1A.dvdid.xml"
new "B_1A.dvdid.xml"
Finished!' '' -qn c.xml out
[[ ! -e out/B_1A.dvdid.xml ]] || fail "dry-run-up-to-date: a file was written"

if [[ $platform == linux ]]; then
    # Standard output on a pipe whose reader has gone: a failure with its reason, not death by SIGPIPE
    # (141). The pipe is made without a reader before the program starts, so the case has no race.
    cases=$((cases + 1))
    mkfifo pipe
    exec 3<>pipe 4>pipe
    exec 3<&-
    status=0
    run c.xml out >&4 2>"$work/.err" || status=$?
    exec 4>&-
    [[ $status == 3 && "$(tail -n 1 "$work/.err")" == 'tarnwick-convert: could not write standard output: Broken pipe' ]] ||
        fail "broken-pipe: status $status, err: $(cat "$work/.err")"
fi

echo "command_line_table ($platform): $cases cases, $failures failed"
exit $((failures > 0))
