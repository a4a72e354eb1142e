#!/usr/bin/env bash
# Tarnwick.exe under Wine on the Windows stage's X server, driven with xdotool as a person would:
#   1. type both paths (non-ASCII, backslashes), Go!, Yes to creating the export folder, OK to
#      "Finished!": the files are byte for byte the Linux converter's; the window closes (Alt+F4),
#      the program exits with 0, and `reg query` reads both paths back, the export folder with the
#      separator that the run appended;
#   2. a click on Go! during a run starts a nested run: two "Finished!" boxes, one after the other;
#   3. a close during a run: the program exits with 0 before it has written every file, and the
#      paths are stored;
#   4. a fast typist (or a paste): a full path that the shell's completion offers, Tab, the folder,
#      Tab, Space, typed with no pause between them: the run starts with both paths as typed;
#   5. a click on Go! while the completion list is open starts the run at the first click.
#   real_window.sh WINE TARNWICK_EXE LINUX_CONVERT SAMPLES_DIR
set -euo pipefail
wine=$1 exe=$2 linux=$3 samples=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no X display: scripts/build-windows runs this test on its Xvfb server"
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/install-deps windows installs it)"
[[ -x $linux ]] || fail "the Linux converter $linux is missing: build the dev preset first"

work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
settings='HKCU\Software\Tarnwick\Tarnwick\Settings'
"$wine" reg delete 'HKCU\Software\Tarnwick\Tarnwick' /f >/dev/null 2>&1 || true

# The ids of the visible windows named exactly "Tarnwick": the main window and any open box.
tarnwick_windows() { xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null || true; }
# Waits until `condition` (a shell command) holds, for up to 90 seconds.
wait_for() {
    local what=$1 condition=$2 waited=0
    until eval "$condition"; do
        ((waited++ < 900)) || fail "$what"
        sleep 0.1
    done
}

start() {
    "$wine" "$exe" &
    pid=$!
    wait_for "no window named Tarnwick appeared" '[[ -n $(tarnwick_windows) ]]'
    window=$(tarnwick_windows | head -n 1)
}
# The box that is open over the main window, once one is.
open_box() { tarnwick_windows | grep -vx "$window" | head -n 1; }
answer_box() { # answers the open box with its default button (Enter), then waits until it is gone
    local box tries=0
    wait_for "$1: no box appeared" '[[ -n $(open_box) ]]'
    box=$(open_box)
    # A key that arrives while the box is still taking the focus is lost: press again until it goes.
    while tarnwick_windows | grep -qx "$box"; do
        ((tries++ < 20)) || fail "$1: the box did not go"
        xdotool windowfocus --sync "$box" 2>/dev/null && sleep 0.3 && xdotool key Return || true
        sleep 1
    done
}
close_window() { # Alt+F4, again while the program still runs (a key can be lost as answer_box says)
    local tries=0
    while kill -0 "$pid" 2>/dev/null && ((tries++ < 10)); do
        xdotool windowfocus --sync "$window" 2>/dev/null && sleep 0.3 && xdotool key alt+F4 || true
        sleep 1.5
    done
}
expect_exit_0() {
    local status=0 waited=0
    while kill -0 "$pid" 2>/dev/null; do
        ((waited++ < 600)) || fail "$1: the program did not end"
        sleep 0.1
    done
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "$1: exit status $status"
}
# A stored value as `reg query` shows it (code page 437, CRLF).
stored() {
    "$wine" reg query "$settings" /v "$1" | iconv -f CP437 -t UTF-8 | tr -d '\r' |
        sed -n "s/^ *$1 *REG_SZ *//p"
}
click_go() { xdotool mousemove --window "$window" 76 144 click 1; }

# 1. The whole road of a run, typed in.
sample=$samples/collection-32-titles.xml
[[ -f $sample || -z ${CI:-} ]] || fail "the sample export $sample is missing, and CI is set"
[[ -f $sample ]] || { sample=$work/small.xml; printf '%s' '<Collection><DVD><Title>Zoë</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>' >"$sample"; }
mkdir -p "$work/Sammlung é" "$work/linux" "$work/Zoë Ausgabe"
cp "$sample" "$work/Sammlung é/Sammlung Ω.xml"
"$linux" "$sample" "$work/linux" >/dev/null 2>&1
collection=$(windows_path "$work/Sammlung é/Sammlung Ω.xml")
export_folder=$(windows_path "$work/Zoë Ausgabe/neu")
start
# Wine takes keys reliably once the focus has settled, and characters that the keyboard map lacks
# (xdotool maps each to a spare key for a moment) only at a pace that lets it see the new map.
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool type --delay 30 "$collection"
xdotool key Tab
xdotool type --delay 30 "$export_folder"
xdotool key Tab space
answer_box "the question whether to create the export folder"
answer_box "Finished!"
diff -r "$work/linux" "$work/Zoë Ausgabe/neu" >&2 || fail "the files differ from the Linux converter's"
close_window
expect_exit_0 "a close after a run"
[[ $(stored ProfilerXML) == "$collection" ]] || fail "ProfilerXML is '$(stored ProfilerXML)'"
[[ $(stored ExportFolder) == "$export_folder\\" ]] || fail "ExportFolder is '$(stored ExportFolder)'"
echo "typed run: $(ls "$work/Zoë Ausgabe/neu" | wc -l) files as the Linux converter's, window closed, paths stored"

# Runs long enough to be clicked and closed in (Wine creates a file in about 3 ms): titles with one
# identified side each.
titles=3000
"$(dirname "$0")/../support/numbered-collection" "$titles" >"$work/big.xml"
store_paths() {
    "$wine" reg add "$settings" /v ProfilerXML /t REG_SZ /d "$(windows_path "$work/big.xml")" /f >/dev/null
    "$wine" reg add "$settings" /v ExportFolder /t REG_SZ /d "$(windows_path "$work/big")" /f >/dev/null
    rm -rf "$work/big"
    mkdir -p "$work/big"
}
written() { find "$work/big" -name '*.dvdid.xml' | wc -l; }

# 2. A click during a run: the nested run and then the outer one end with "Finished!".
store_paths
start
click_go
wait_for "the click on Go! started no run" '(($(written) > 0))'
click_go
answer_box "the nested run's Finished!"
answer_box "the outer run's Finished!"
(($(written) == titles)) || fail "nested run: $(written) of $titles files"
close_window
expect_exit_0 "a close after a nested run"
echo "nested run: two Finished! boxes, $titles files"

# 3. A close during a run.
store_paths
start
click_go
wait_for "the click on Go! started no run" '(($(written) > 0))'
close_window
expect_exit_0 "a close during a run"
(($(written) < titles)) || fail "the close did not stop the run: all $titles files were written"
[[ $(stored ExportFolder) == "$(windows_path "$work/big")\\" ]] || fail "ExportFolder is '$(stored ExportFolder)'"
echo "close during a run: exit 0 after $(written) of $titles files, paths stored"

# 4. A fast typist: one xdotool command, a tab in the text is the Tab key. A sibling of each makes the
# collection's full path and the export folder entries that the completion list offers.
mkdir -p "$work/fast/export" "$work/fast/export-old"
cp "$sample" "$work/fast/collection.xml"
cp "$work/fast/collection.xml" "$work/fast/collection.xml.old"
"$wine" reg add "$settings" /v ProfilerXML /t REG_SZ /d "" /f >/dev/null
"$wine" reg add "$settings" /v ExportFolder /t REG_SZ /d "" /f >/dev/null
fast_collection=$(windows_path "$work/fast/collection.xml")
fast_export=$(windows_path "$work/fast/export")
start
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool type --delay 12 "$fast_collection"$'\t'"$fast_export"$'\t '
answer_box "the fast typist's Finished!"
compgen -G "$work/fast/export/*.dvdid.xml" >/dev/null || fail "fast typist: the run wrote no files"
close_window
expect_exit_0 "a close after the fast typist's run"
[[ $(stored ProfilerXML) == "$fast_collection" ]] || fail "fast typist: ProfilerXML is '$(stored ProfilerXML)'"
[[ $(stored ExportFolder) == "$fast_export\\" ]] || fail "fast typist: ExportFolder is '$(stored ExportFolder)'"
echo "fast typist: path, Tab, folder, Tab, Space started the run ($(ls "$work/fast/export" | wc -l) files)"

# 5. A click on Go! with the completion list open under the collection box.
rm -rf "$work/fast/export"
mkdir -p "$work/fast/export"
"$wine" reg add "$settings" /v ProfilerXML /t REG_SZ /d "" /f >/dev/null
"$wine" reg add "$settings" /v ExportFolder /t REG_SZ /d "$fast_export" /f >/dev/null
start
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool type --delay 12 "$fast_collection"
click_go
answer_box "Finished! after a click on Go! with the list open"
compgen -G "$work/fast/export/*.dvdid.xml" >/dev/null || fail "click with the list open: the run wrote no files"
close_window
expect_exit_0 "a close after the click with the list open"
[[ $(stored ProfilerXML) == "$fast_collection" ]] || fail "click with the list open: ProfilerXML is '$(stored ProfilerXML)'"
echo "a click on Go! with the completion list open started the run"
