#!/usr/bin/env bash
# Output that cannot be written is a failure: with standard output or standard error on /dev/full
# (a full disk), tarnwick-convert ends with the expected status and, where standard error still
# works, says why on it.
#   full_output.sh PATH-TO-tarnwick-convert
set -euo pipefail
convert=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[[ -w /dev/full ]] || fail "/dev/full is missing"

printf '%s' '<Collection><DVD><Title>A</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>' \
    >"$work/c.xml"
mkdir "$work/out"

# Which stream goes to /dev/full, the expected exit status, the text expected on standard error ("" for
# none, "-" when standard error is the full one), then the arguments.
cases=(
    "out 3 could not write standard output: No space left on device|--help"
    "out 3 could not write standard output: No space left on device|--version"
    "out 3 could not write standard output: No space left on device|$work/c.xml|$work/out"
    "none 0 |--help"
    # A finished run says what it did on standard error: that it cannot is a failure like any other.
    "err 3 -|$work/c.xml|$work/out"
    "err 1 -|$work/absent.xml|$work/out"
    "err 2 -|--force"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -a fields <<<"$entry"
    read -r stream expected_status expected_err <<<"${fields[0]}"
    arguments=("${fields[@]:1}")
    rm -f "$work/out/"*
    status=0
    case $stream in
        out) "$convert" "${arguments[@]}" >/dev/full 2>"$work/err" || status=$? ;;
        err) "$convert" "${arguments[@]}" >"$work/stdout" 2>/dev/full || status=$? ;;
        none) "$convert" "${arguments[@]}" >/dev/null 2>"$work/err" || status=$? ;;
    esac
    what="${arguments[*]} with standard $stream on /dev/full"
    [[ $status -eq $expected_status ]] || fail "$what: exit status $status, expected $expected_status"
    if [[ $expected_err != - ]]; then
        [[ $(<"$work/err") == *"$expected_err"* ]] || fail "$what: standard error lacks '$expected_err': $(<"$work/err")"
        [[ -n $expected_err || ! -s $work/err ]] || fail "$what: unexpected standard error: $(<"$work/err")"
    fi
done

# The disc-ID files of a run are written whatever becomes of its "Finished!".
"$convert" "$work/c.xml" "$work/out" >/dev/full 2>/dev/null || true
[[ -f $work/out/A_1A.dvdid.xml ]] || fail "a run with standard output on /dev/full wrote no disc-ID file"
echo "full_output: ${#cases[@]} cases end with the expected status and message"
