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
#   4. the same with SIGINT;
#   5. a fast typist (or a paste): a full path that the completion list offers, Tab, the folder,
#      Tab, Space, with no pause between them: the run starts with both paths as typed;
#   6. a click on Go! while the completion list is open starts the run at the first click;
#   7. a click on the list's first entry picks it.
#   real_x_server.sh PATH-TO-tarnwick
set -euo pipefail

if [[ ${1:-} != --inside-x ]]; then
    exec "$(dirname "$0")/in_xvfb.sh" "$0" --inside-x "$@"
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
    # The class that the desktop entry's StartupWMClass names.
    xdotool search --class '^Tarnwick$' | grep -qx "$window" || fail "the window's class is not Tarnwick"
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

# The collection box starts empty (the export box too, unless a folder is given); focus is in the
# collection box. A sibling makes the collection's full path one of two completion entries, and the
# export folder one of two folders.
fresh_start() {
    rm -rf "$work/export" "$work/export-old"
    mkdir -p "$work/export" "$work/export-old"
    cp "$work/collection.xml" "$work/collection.xml.old"
    printf '[Settings]\nExportFolder=%s\nProfilerXML=\n' "${1:-}" >"$settings"
    start
    xdotool windowfocus --sync "$window"
}
wait_for_the_run() {
    waited=0
    until compgen -G "$work/export/*.dvdid.xml" >/dev/null; do
        ((waited++ < 300)) || { stop; fail "$1: no run started; stored: $(tr '\n' ' ' <"$settings")"; }
        sleep 0.1
    done
    stop
    grep -qxF "ProfilerXML=$work/collection.xml" "$settings" || fail "$1: the collection box read: $(cat "$settings")"
    grep -qxF "ExportFolder=$work/export/" "$settings" || fail "$1: the export box read: $(cat "$settings")"
}

# One xdotool command types it all: a tab in the text is the Tab key, with no pause of its own.
for delay in 1 12; do
    fresh_start
    xdotool type --delay "$delay" "$work/collection.xml"$'\t'"$work/export"$'\t '
    wait_for_the_run "typed with $delay ms between keys"
    echo "fast typist ($delay ms a key): path, Tab, folder, Tab, Space started the run"
done

fresh_start "$work/export"
xdotool type --delay 1 "$work/collection.xml"
# The list is open under the collection box: a visible window of the program besides its own.
timeout 30 bash -c 'until (($(xdotool search --onlyvisible --pid '"$pid"' 2>/dev/null | wc -l) >= 2)); do sleep 0.1; done' \
    || fail "no completion list opened for $work/collection.xml"
click_go
wait_for_the_run "a click on Go! with the list open"
echo "a click on Go! with the completion list open started the run"

# The collection box ends at y = 51; the list's first entry lies just below it.
fresh_start "$work/export"
xdotool type --delay 1 "$work/coll"
timeout 30 bash -c 'until (($(xdotool search --onlyvisible --pid '"$pid"' 2>/dev/null | wc -l) >= 2)); do sleep 0.1; done' \
    || fail "no completion list opened for $work/coll"
xdotool mousemove --window "$window" 100 56 click 1
click_go
wait_for_the_run "a click on the first entry, then on Go!"
echo "a click on the list's first entry picked $work/collection.xml"
