#!/usr/bin/env bash
# A kill leaves no partial disc-ID file: tarnwick-convert.exe under Wine is killed at the first write of
# a chosen file's bytes (strace injects SIGKILL into that write, whether it goes to the file's own name
# or to any file the program writes them into first), once for a new file and once for one that
# replaces an older file. The name then holds nothing or the older bytes, never a part, and a rerun
# finishes the job and leaves nothing else behind.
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

cat >"$work/c.xml" <<'XML'
<Collection>
<DVD><Title>Alpha</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD>
<DVD><Title>Beta</Title><Discs><Disc><DiscIDSideA>0123456789ABCDEF</DiscIDSideA></Disc></Discs></DVD>
<DVD><Title>Gamma</Title><Discs><Disc><DiscIDSideA>FEDCBA9876543210</DiscIDSideA></Disc></Discs></DVD>
</Collection>
XML
mkdir -p "$work/expected"
"$linux" "$work/c.xml" "$work/expected" >/dev/null || { echo "the Linux converter failed" >&2; exit 1; }

chosen=Beta_1A.dvdid.xml
for case in new replaced; do
    out=$work/out-$case
    mkdir -p "$out"
    older="older and longer content than the new file holds"$'\r\n'
    [[ $case == replaced ]] && printf '%s' "$older" >"$out/$chosen"
    # Every name that the bytes of the chosen file may be written under: its own and its hidden
    # temporary name beside it.
    timeout 180 strace -f -qq -o /dev/null -P "$out/$chosen" -P "$out/.$chosen.tarnwick.tmp" \
        -e trace=write -e inject=write:signal=SIGKILL \
        "$wine" "$exe" "$(windows_path "$work/c.xml")" "$(windows_path "$out")" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [[ $status == 137 ]] || fail "$case: not killed at the write (status $status, $(cat "$work/stderr"))"
    cmp -s "$out/Alpha_1A.dvdid.xml" "$work/expected/Alpha_1A.dvdid.xml" ||
        fail "$case: the file written before the kill is not complete"
    if [[ $case == new ]]; then
        [[ ! -e "$out/$chosen" ]] || fail "new: a partial file of $(stat -c %s "$out/$chosen") bytes is left"
    else
        cmp -s "$out/$chosen" <(printf '%s' "$older") || fail "replaced: the older file was changed"
    fi
    [[ ! -e "$out/Gamma_1A.dvdid.xml" ]] || fail "$case: the run went on after the kill"

    # The rerun writes what is missing and clears what the kill left behind.
    "$wine" "$exe" "$(windows_path "$work/c.xml")" "$(windows_path "$out")" >/dev/null 2>"$work/stderr" ||
        fail "$case: the rerun failed: $(cat "$work/stderr")"
    diff -r "$work/expected" "$out" >&2 || fail "$case: after the rerun the folder differs"
done

exit $((failures > 0))
