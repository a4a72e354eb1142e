#!/usr/bin/env bash
# Starts the real program in a real X server (Xvfb) and ends it the way a logout does (SIGTERM), or
# Ctrl-C in the terminal that started it (SIGINT):
#   1. idle: the window appears with the caption "Tarnwick" (also when Qt's own options such as
#      -qwindowtitle are given: the program reads no command line), the program exits with status 0
#      and the stored paths are written back unchanged;
#   2. while the run's question whether to create a missing export folder is open: the question goes,
#      no folder is made, the program exits with status 0;
#   3. during a run started by a click on "Go!": the run stops, the program exits with status 0, and
#      the export folder is stored with the separator that the run added;
#   4. the same with SIGINT.
#   real_x_server.sh PATH-TO-tarnwick
set -euo pipefail

if [[ ${1:-} != --inside-x ]]; then
    command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is missing"; exit 77; }
    exec xvfb-run -a -s "-screen 0 640x480x24" "$0" --inside-x "$@"
fi
program=$2
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing (scripts/install-deps test installs it)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
settings=$XDG_CONFIG_HOME/Tarnwick/Tarnwick.conf
fail() { echo "FAIL: $*"; exit 1; }

titles=20000
"$(dirname "$0")/../support/numbered-collection" "$titles" >"$work/collection.xml"
mkdir -p "$work/export" "$(dirname "$settings")"
printf '[Settings]\nExportFolder=%s\nProfilerXML=%s\n' "$work/export" "$work/collection.xml" >"$settings"
cp "$settings" "$work/stored-before"

# Starts the program with these arguments and sets `pid` and `window` (the id of its X window named exactly "Tarnwick").
start() {
    "$program" "$@" &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tarnwick$' | head -n 1) \
        || fail "no visible window named Tarnwick appeared"
    [[ $(xdotool getwindowname "$window") == Tarnwick ]] || fail "the window is named '$(xdotool getwindowname "$window")'"
}

# Asks the program to end (SIGTERM, or the signal given) and expects exit status 0 within 30 seconds.
stop() {
    local signal=${1:-TERM}
    kill -"$signal" "$pid"
    local waited=0
    while kill -0 "$pid" 2>/dev/null; do
        ((waited++ < 300)) || { kill -KILL "$pid"; fail "the program did not end after SIG$signal"; }
        sleep 0.1
    done
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "the program exited with status $status"
}

start -qwindowtitle Other -reverse -style windows
stop
cmp -s "$work/stored-before" "$settings" || fail "the stored paths changed: $(cat "$settings")"
echo "idle close: exit 0, paths stored unchanged"

# Go! sits at 32,128 with 89 x 33 pixels.
click_go() { xdotool mousemove --window "$window" 76 144 click 1; }

printf '[Settings]\nExportFolder=%s\nProfilerXML=%s\n' "$work/missing" "$work/collection.xml" >"$settings"
start
click_go
timeout 30 bash -c 'until (($(xdotool search --onlyvisible --name "^Tarnwick\$" | wc -l) >= 2)); do sleep 0.1; done' \
    || fail "the click on Go! brought up no question"
stop
[[ ! -e $work/missing ]] || fail "the export folder was created although the question was never answered"
echo "close with the question open: exit 0, no folder made"

# A run in progress, closed by `stop` with the signal given.
close_during_a_run() {
    rm -rf "$work/export"
    mkdir -p "$work/export"
    cp "$work/stored-before" "$settings"
    start
    click_go
    waited=0
    until compgen -G "$work/export/*.dvdid.xml" >/dev/null; do
        ((waited++ < 300)) || fail "the click on Go! started no run"
        sleep 0.1
    done
    stop "$1"
    written=$(find "$work/export" -name '*.dvdid.xml' | wc -l)
    ((written < titles)) || fail "the run was not stopped by SIG$1: all $written files were written"
    grep -qxF "ExportFolder=$work/export/" "$settings" || fail "the export folder was not stored as the run left it: $(cat "$settings")"
    echo "SIG$1 during a run: exit 0 after $written of $titles files, paths stored"
}
close_during_a_run TERM
close_during_a_run INT
