#!/usr/bin/env bash
# A kill leaves no partial disc-ID file: tarnwick-convert.exe under Wine is killed at the first write of
# a chosen file's bytes (strace injects SIGKILL into that write, whether it goes to the file's own name
# or to any file the program writes them into first), for a new file, for one that replaces an older
# file, and for a new file in a run of many files, whose temporary files go to a hidden folder. The name then holds nothing or the older bytes, never a part, and a rerun
# finishes the job and leaves nothing else behind, also one that finds every file in place and so
# writes nothing.
#   windows_kill.sh WINE CONVERT_EXE LINUX_CONVERT
set -uo pipefail
wine=$1 exe=$2 linux=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

command -v strace >/dev/null || { echo "strace is missing: scripts/install-deps windows" >&2; exit 1; }
[[ -x "$linux" ]] || { echo "the Linux converter $linux is missing: build the dev preset first" >&2; exit 1; }

# collection FILE [FILLERS]: Alpha, FILLERS titles more, then Beta (the chosen one) and Gamma.
collection() {
    local title
    {
        echo '<Collection>'
        echo '<DVD><Title>Alpha</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD>'
        for ((title = 0; title < ${2:-0}; title++)); do
            echo "<DVD><Title>Filler $title</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD>"
        done
        echo '<DVD><Title>Beta</Title><Discs><Disc><DiscIDSideA>0123456789ABCDEF</DiscIDSideA></Disc></Discs></DVD>'
        echo '<DVD><Title>Gamma</Title><Discs><Disc><DiscIDSideA>FEDCBA9876543210</DiscIDSideA></Disc></Discs></DVD>'
        echo '</Collection>'
    } >"$1"
}
collection "$work/c.xml"
# Enough titles before the chosen one for the temporary files to go to the run's hidden folder.
collection "$work/many.xml" 300
for input in c many; do
    mkdir -p "$work/expected-$input"
    "$linux" "$work/$input.xml" "$work/expected-$input" >/dev/null || { echo "the Linux converter failed" >&2; exit 1; }
done

chosen=Beta_1A.dvdid.xml
for case in new replaced many unchanged; do
    input=c
    [[ $case == many || $case == unchanged ]] && input=many
    out=$work/out-$case
    mkdir -p "$out"
    older="older and longer content than the new file holds"$'\r\n'
    [[ $case == replaced ]] && printf '%s' "$older" >"$out/$chosen"
    # Every name that the bytes of the chosen file may be written under: its own, its hidden
    # temporary name beside it and its name in the run's hidden folder.
    timeout 180 strace -f -qq -o /dev/null -P "$out/$chosen" -P "$out/.$chosen.tarnwick.tmp" \
        -P "$out/.tarnwick/$chosen" -e trace=write -e inject=write:signal=SIGKILL \
        "$wine" "$exe" "$(windows_path "$work/$input.xml")" "$(windows_path "$out")" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [[ $status == 137 ]] || fail "$case: not killed at the write (status $status, $(cat "$work/stderr"))"
    cmp -s "$out/Alpha_1A.dvdid.xml" "$work/expected-$input/Alpha_1A.dvdid.xml" ||
        fail "$case: the file written before the kill is not complete"
    if [[ $case == replaced ]]; then
        cmp -s "$out/$chosen" <(printf '%s' "$older") || fail "replaced: the older file was changed"
    else
        [[ ! -e "$out/$chosen" ]] || fail "$case: a partial file of $(stat -c %s "$out/$chosen") bytes is left"
    fi
    [[ ! -e "$out/Gamma_1A.dvdid.xml" ]] || fail "$case: the run went on after the kill"

    # The rerun writes what is missing and clears what the kill left behind; when every file is there
    # already and it writes nothing (the files put in by hand here), it clears it all the same.
    [[ $case == unchanged ]] && cp "$work/expected-$input"/* "$out/"
    "$wine" "$exe" "$(windows_path "$work/$input.xml")" "$(windows_path "$out")" >/dev/null 2>"$work/stderr" ||
        fail "$case: the rerun failed: $(cat "$work/stderr")"
    diff -r "$work/expected-$input" "$out" >&2 || fail "$case: after the rerun the folder differs"
done

exit $((failures > 0))
