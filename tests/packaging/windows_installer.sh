#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own whose user folder has a blank in its name
# ("C:\users\John Smith"), as a user and an administrator use it:
#   1. "/S" installs silently for the current user: the programs, the read-me (in English, German and
#      French), the licence and the notices under %LOCALAPPDATA%\Programs\Tarnwick, the Start-menu
#      shortcut "Tarnwick" to Tarnwick.exe with its icon, and the uninstall entry that Apps & features
#      lists (name, version, publisher, icon, size, uninstall commands) in HKCU;
#   2. the window started through the shortcut converts a sample, typed in with xdotool, into what
#      the Linux converter writes, and stores both paths; while it runs, and while tarnwick-convert.exe
#      runs, the installer and the uninstaller (also "/S /RemoveSettings") refuse with exit code 3
#      and change nothing; the installed tarnwick-convert.exe converts as the window does;
#   3. README.txt's commands, as written there, run from a batch file in the user's folder: the
#      uninstall that waits ("start /wait ... _?=") leaves nothing of the program, files or registry,
#      but the remembered paths, when it returns; the plain quoted "Uninstall.exe /S" removes it too;
#   4. the same installer one revision lower installed into a folder of its own: the newer installer
#      upgrades it in place; an older one over it asks first and is refused silently (exit code 4,
#      nothing changed) without "/AllowDowngrade"; an upgrade with "/D=" another folder removes the
#      copy in the registered folder and leaves one copy, registered where it is; "Uninstall.exe /S
#      /RemoveSettings" removes the remembered paths too.
#   windows_installer.sh WINE WINESERVER INSTALLER OLDER_INSTALLER LINUX_CONVERT SAMPLES_DIR WORK_DIR
set -euo pipefail
wine=$1 wineserver=$2 installer=$3 older=$4 linux=$5 samples=$6 work=$7
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no X display: scripts/build-windows runs this test on its Xvfb server"
command -v strace >/dev/null || fail "strace is missing: scripts/install-deps windows"
[[ -x $linux ]] || fail "the Linux converter $linux is missing"
for file in "$installer" "$older"; do [[ -f $file ]] || fail "$file is missing: build the windows preset"; done

# A prefix of its own, made afresh: nothing of an earlier run or of the other tests is in it.
rm -rf "$work"
mkdir -p "$work/files"
export WINEPREFIX=$work/prefix
# Wine names the user's folder after $USER: a blank in it is what breaks unquoted commands.
export USER="John Smith"
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1

# Waits until every program of the prefix has ended (a hung one fails the test, not the ctest timeout).
settle() { timeout 120 "$wineserver" -w || fail "a Windows program of the prefix did not end"; }
# Runs a Windows program and waits until it and everything it started have ended.
run() { "$wine" "$@"; settle; }
settle
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick'
settings_key='HKCU\Software\Tarnwick\Tarnwick\Settings'
# A value as `reg query` shows it, or nothing when the key or the value is missing.
# Under load Wine now and then fails to start a program at all (status 1, no output): only then is
# it started once more, as build/windows/wine-run does for the other tests.
value() {
    local out status
    for _ in 1 2; do
        status=0
        out=$("$wine" reg query "$1" /v "$2" 2>&1) || status=$?
        [[ $status != 1 || -n $out ]] && break
    done
    iconv -f CP437 -t UTF-8 <<<"$out" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
key_exists() { "$wine" reg query "$1" >/dev/null 2>&1; }
# What drive C: holds outside Windows' own folder and the temporary folders, and what HKCU\Software
# says, so that an uninstall can be compared with the state before the install.
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -ipath '*/temp' -prune -o -print | sort) >"$1.files"
    "$wine" reg export 'HKCU\Software' "$(windows_path "$1.reg")" /y >/dev/null 2>&1
    iconv -f UTF-16LE -t UTF-8 "$1.reg" | tr -d '\r' >"$1.registry"
}
# Fails unless drive C: and HKCU\Software are as the snapshot $1 has them (Wine's own keys aside,
# which it rewrites as programs start).
unchanged_since() {
    snapshot "$1.now"
    diff "$1.files" "$1.now.files" >&2 || fail "$2: files changed (above)"
    local without_wine='/^\[/ { wine = index($0, "[HKEY_CURRENT_USER\\Software\\Wine") == 1 } !wine'
    diff <(awk "$without_wine" "$1.registry") <(awk "$without_wine" "$1.now.registry") >&2 ||
        fail "$2: the registry changed (above)"
}
# Runs a batch file of the given lines (CRLF), from the user's own folder, as cmd does; its output on
# standard output.
batch() {
    local file=$work/files/commands.bat
    { printf '@echo off\r\ncd /d "%%USERPROFILE%%"\r\n'; printf '%s\r\n' "$@"; } >"$file"
    "$wine" cmd /c "$(windows_path "$file")" 2>&1 | tr -d '\r'  || true
}
# The exit code of a Windows program, which wine returns once the program has ended. None of the
# setups here is cancelled, so a 1 is Wine's failure to start it (see value()).
status_of() {
    local status
    for _ in 1 2; do
        status=0
        "$wine" "$@" >/dev/null 2>&1 || status=$?
        [[ $status != 1 ]] && break
    done
    echo "$status"
}
# Waits until the uninstaller's copy of itself in the temporary folder has ended (it runs on after
# "Uninstall.exe /S" returns), while other programs of the prefix may go on running.
wait_for_uninstaller_copy() {
    local waited=0 pid
    while :; do
        local running=
        for pid in $(pgrep -f 'nsu[^\\]*\.tmp\\Un' || true); do
            tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && running=1
        done
        [[ -z $running ]] && return
        ((waited++ < 600)) || fail "the uninstaller's copy did not end"
        sleep 0.1
    done
}

local_app_data=$("$wine" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir="$local_app_data\\Programs\\Tarnwick"
install_folder=$(unix_path "$install_dir")
start_menu_dir="$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs"
start_menu=$(unix_path "$start_menu_dir")
shortcut=$start_menu/Tarnwick.lnk
[[ -n $install_folder && -n $start_menu ]] || fail "the user's folders are not known to Wine"
[[ $local_app_data == *"John Smith"* ]] || fail "the user's folder $local_app_data has no blank in its name"
snapshot "$work/before"

# 1. A silent install for the current user.
[[ $(status_of "$installer" /S) == 0 ]] || fail "the silent install failed"
settle
expected_files="LICENSE.txt README.de.txt README.fr.txt README.txt Tarnwick.exe Uninstall.exe notices notices/gcc-runtime-libstdc++-libgcc.txt notices/libxml2.txt notices/mingw-w64-runtime-and-winpthreads.txt tarnwick-convert.exe "
found=$(cd "$install_folder" 2>/dev/null && find . -mindepth 1 | sed 's#^\./##' | sort | tr '\n' ' ') ||
    fail "nothing installed in $install_folder"
[[ $found == "$expected_files" ]] || fail "installed '$found', not '$expected_files'"
[[ -f $shortcut ]] || fail "no shortcut $shortcut"
# A shell link names its target and icon as Windows paths, in UTF-16.
link_strings=$(strings -el "$shortcut"; strings "$shortcut")
grep -qiF "$install_dir\\Tarnwick.exe" <<<"$link_strings" || fail "the shortcut does not lead to $install_dir\\Tarnwick.exe: $link_strings"
grep -qF "Tarnwick 0.02.0004" <<<"$link_strings" || fail "the shortcut's description does not name the version"
for entry in "DisplayName=Tarnwick" "DisplayVersion=0.02.0004" "Publisher=The Tarnwick developers" \
    "DisplayIcon=$install_dir\\Tarnwick.exe,0" "InstallLocation=$install_dir" \
    "UninstallString=\"$install_dir\\Uninstall.exe\"" "QuietUninstallString=\"$install_dir\\Uninstall.exe\" /S" \
    "NoModify=0x1" "NoRepair=0x1"; do
    name=${entry%%=*}
    [[ $(value "$uninstall_key" "$name") == "${entry#*=}" ]] ||
        fail "the uninstall entry's $name is '$(value "$uninstall_key" "$name")', not '${entry#*=}'"
done
size_kb=$(( $(value "$uninstall_key" EstimatedSize) ))
installed_kb=$(( $(du -sk --apparent-size "$install_folder" | cut -f1) ))
((size_kb > 1000 && size_kb <= installed_kb + 64)) || fail "EstimatedSize is $size_kb KB for $installed_kb KB installed"
echo "installed: $found; shortcut; uninstall entry of $size_kb KB"

# 2. The window, started through its shortcut: a sample typed in, Go!, "Finished!", closed.
sample=$samples/collection-4-titles.xml
if [[ ! -f $sample ]]; then
    [[ -z ${CI:-} ]] || fail "the sample export $sample is missing"
    sample=$work/files/small.xml
    printf '%s' '<Collection><DVD><Title>Zoë</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>' >"$sample"
fi
mkdir -p "$work/files/linux" "$work/files/window" "$work/files/console"
"$linux" "$sample" "$work/files/linux" >/dev/null
[[ -n $(ls "$work/files/linux") ]] || fail "the Linux converter wrote nothing"

tarnwick_windows() { xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null || true; }
wait_for() { # waits until `condition` (a shell command) holds, for up to 90 seconds
    local waited=0
    until eval "$2"; do
        ((waited++ < 900)) || fail "$1"
        sleep 0.1
    done
}
# The windows of a setup of the given version: its pages, and its message boxes before them.
setup_windows() { xdotool search --onlyvisible --name "^Tarnwick $1 Setup\$" 2>/dev/null || true; }
# Presses KEY in the setup window of VERSION until the setup (process PID, started by this shell) ends;
# its exit code in $setup_status.
press_until_ended() { # PID VERSION KEY
    local tries=0 box
    while kill -0 "$1" 2>/dev/null; do
        ((tries++ < 20)) || fail "the setup $2 did not end on $3"
        box=$(setup_windows "$2" | head -n 1)
        [[ -z $box ]] || { xdotool windowfocus --sync "$box" 2>/dev/null && sleep 0.3 && xdotool key "$3" || true; }
        sleep 1
    done
    setup_status=0
    wait "$1" || setup_status=$?
}
# Through the shell, as a click on the shortcut starts it; `start` returns at once.
"$wine" start "$start_menu_dir\\Tarnwick.lnk"
wait_for "the shortcut started no window named Tarnwick" '[[ -n $(tarnwick_windows) ]]'
window=$(tarnwick_windows | head -n 1)
xdotool windowfocus --sync "$window"
sleep 0.3
collection=$(windows_path "$sample")
export_folder=$(windows_path "$work/files/window")
xdotool type --delay 30 "$collection"
xdotool key Tab
xdotool type --delay 30 "$export_folder"
xdotool key Tab space
# "Finished!", answered with Enter (again if the key came before the box had the focus).
wait_for "no Finished! box appeared" '[[ -n $(tarnwick_windows | grep -vx "$window") ]]'
box=$(tarnwick_windows | grep -vx "$window" | head -n 1)
tries=0
while tarnwick_windows | grep -qx "$box"; do
    ((tries++ < 20)) || fail "the Finished! box did not go"
    xdotool windowfocus --sync "$box" 2>/dev/null && sleep 0.3 && xdotool key Return || true
    sleep 1
done
diff -r "$work/files/linux" "$work/files/window" >&2 || fail "the window's files differ from the Linux converter's"

# While a program of Tarnwick runs, neither the installer nor the uninstaller changes anything: the
# window would write its settings back when it closes. Silently they end with exit code 3; the
# uninstaller's copy of itself in the temporary folder likewise, which "Uninstall.exe /S" starts.
refused_while_running() {
    snapshot "$work/running"
    [[ $(status_of "$installer" /S) == 3 ]] || fail "$1: the installer did not end with exit code 3"
    [[ $(status_of "$older" /S) == 3 ]] || fail "$1: the older installer did not end with exit code 3"
    local out
    out=$(batch "start \"\" /wait \"%LOCALAPPDATA%\\Programs\\Tarnwick\\Uninstall.exe\" /S /RemoveSettings _?=%LOCALAPPDATA%\\Programs\\Tarnwick" \
        'echo exit %ERRORLEVEL%')
    [[ $out == "exit 3" ]] || fail "$1: the uninstaller run in place did not end with exit code 3: $out"
    "$wine" "$install_dir\\Uninstall.exe" /S /RemoveSettings
    wait_for_uninstaller_copy
    unchanged_since "$work/running" "$1"
    echo "while $1 runs: the installers and the uninstaller refused with exit code 3 and changed nothing"
}
refused_while_running "the window"
# Interactively the installer asks to close it and press Retry: Retry while it still runs asks again,
# Cancel ends with exit code 3.
snapshot "$work/asked"
"$wine" "$installer" >/dev/null 2>&1 &
setup_pid=$!
wait_for "the installer asked nothing while the window runs" '[[ -n $(setup_windows 0.02.0004) ]]'
box=$(setup_windows 0.02.0004 | head -n 1)
{ xdotool windowfocus --sync "$box" && sleep 0.3 && xdotool key Return; } || true
sleep 1.5
kill -0 "$setup_pid" 2>/dev/null || fail "Retry while the window runs ended the installer"
wait_for "Retry while the window runs did not ask again" '[[ -n $(setup_windows 0.02.0004) ]]'
press_until_ended "$setup_pid" 0.02.0004 Escape
[[ $setup_status == 3 ]] || fail "Cancel to the installer's question ended with exit code $setup_status, not 3"
unchanged_since "$work/asked" "Retry and Cancel to the installer's question"
echo "asked while the window runs: Retry asked again, Cancel ended with exit code 3 and changed nothing"
tries=0
while tarnwick_windows | grep -qx "$window"; do
    ((tries++ < 10)) || fail "the window did not close"
    xdotool windowfocus --sync "$window" 2>/dev/null && sleep 0.3 && xdotool key alt+F4 || true
    sleep 1.5
done
settle
[[ $(value "$settings_key" ProfilerXML) == "$collection" ]] || fail "ProfilerXML is '$(value "$settings_key" ProfilerXML)'"
[[ $(value "$settings_key" ExportFolder) == "$export_folder\\" ]] || fail "ExportFolder is '$(value "$settings_key" ExportFolder)'"

"$wine" "$install_dir\\tarnwick-convert.exe" "$collection" "$(windows_path "$work/files/console")" >"$work/out" 2>&1 ||
    fail "the installed tarnwick-convert.exe failed: $(cat "$work/out")"
settle
diff -r "$work/files/linux" "$work/files/console" >&2 || fail "tarnwick-convert.exe's files differ from the Linux converter's"
echo "started through the shortcut: $(ls "$work/files/window" | wc -l) files as the Linux converter's, paths stored; tarnwick-convert.exe likewise"

# tarnwick-convert.exe too, held by strace at the write of its one file.
held=$work/files/held
mkdir -p "$held"
printf '%s' '<Collection><DVD><Title>Held</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>' >"$work/files/held.xml"
strace -f -qq -o /dev/null -P "$held/.Held_1A.dvdid.xml.tarnwick.tmp" -e trace=write -e inject=write:delay_enter=120000000 \
    "$wine" "$install_dir\\tarnwick-convert.exe" "$(windows_path "$work/files/held.xml")" "$(windows_path "$held")" >/dev/null 2>&1 &
strace_pid=$!
wait_for "tarnwick-convert.exe did not reach its file" '[[ -e $held/.Held_1A.dvdid.xml.tarnwick.tmp ]]'
refused_while_running "tarnwick-convert.exe"
# strace killed lets the converter go on at once (a strace that ends on its own holds it until the
# delay is over).
kill -KILL "$strace_pid"
wait "$strace_pid" 2>/dev/null || true
settle
[[ -f $held/Held_1A.dvdid.xml ]] || fail "the held tarnwick-convert.exe did not finish: $(ls -A "$held")"

# 3. README.txt's commands, as written there. The uninstall that waits has ended when it returns.
readme=$install_folder/README.txt
readme_lines() { tr -d '\r' <"$readme" | sed -n "s/^    \($1\)\$/\1/p"; }
mapfile -t wait_commands < <(readme_lines 'set "TARNWICK=.*\|start "" \/wait .*\|if not errorlevel 1 .*')
plain_command=$(readme_lines '"%LOCALAPPDATA%\\Programs\\Tarnwick\\Uninstall.exe" \/S')
[[ ${#wait_commands[@]} == 3 && -n $plain_command ]] ||
    fail "README.txt lacks its uninstall commands: '$plain_command' and '${wait_commands[*]}'"
out=$(batch "${wait_commands[0]}" "${wait_commands[1]}" 'echo exit %ERRORLEVEL%' "${wait_commands[2]}")
[[ $out == "exit 0" ]] || fail "README.txt's uninstall that waits said: $out"
[[ ! -e $install_folder ]] || fail "left in $install_folder when the uninstall returned: $(cd "$install_folder" && find . -mindepth 1 | tr '\n' ' ')"
settle
[[ ! -e $shortcut ]] || fail "the shortcut is left"
! key_exists "$uninstall_key" || fail "the uninstall entry is left"
[[ $(value "$settings_key" ProfilerXML) == "$collection" ]] || fail "the remembered paths went with the uninstall"
snapshot "$work/after"
diff "$work/before.files" "$work/after.files" >&2 || fail "files of the program are left (above)"
# The registry as before, but for the key of the remembered paths (and the empty list of uninstall
# entries that every Windows has, and a fresh Wine prefix lacks until something is installed).
registry_change=$(diff "$work/before.registry" "$work/after.registry" | grep '^[<>]' |
    grep -vE '^> (\[HKEY_CURRENT_USER\\Software\\Tarnwick(\\Tarnwick(\\Settings)?)?\]|"(ProfilerXML|ExportFolder)"=".*"|)$' |
    grep -vxF '> [HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall]' || true)
[[ -z $registry_change ]] || fail "the registry differs from before the install by more than the remembered paths: $registry_change"
echo "README.txt's uninstall that waits: ended with exit code 0, no file, shortcut or registry entry left but $settings_key"

run "$installer" /S
batch "$plain_command" >/dev/null
settle
[[ ! -e $install_folder ]] || fail "README.txt's $plain_command left $install_folder"
! key_exists "$uninstall_key" || fail "README.txt's $plain_command left the uninstall entry"
echo "README.txt's $plain_command removed it"

# 4. An upgrade over the older build, which an administrator put into a folder of their choice: in
#    place there, one entry, the new version, the paths kept.
# No blank in it: Wine would quote the argument, and "/D=" takes no quotes.
custom_dir='C:\Tools\Tarnwick'
custom_folder=$(unix_path "$custom_dir")
one_entry() {
    [[ $("$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | grep -ci tarnwick) == 1 ]] ||
        fail "$1: not exactly one uninstall entry"
}
installed_in() { # FOLDER VERSION WHEN: the one copy, registered there
    [[ $(value "$uninstall_key" DisplayVersion) == "$2" ]] || fail "$3: the entry shows '$(value "$uninstall_key" DisplayVersion)', not $2"
    [[ $(value "$uninstall_key" InstallLocation) == "$1" ]] || fail "$3: registered in '$(value "$uninstall_key" InstallLocation)', not $1"
    local found
    found=$(cd "$(unix_path "$1")" && find . -mindepth 1 | sed 's#^\./##' | sort | tr '\n' ' ')
    [[ $found == "$expected_files" ]] || fail "$3: in $1 '$found'"
    one_entry "$3"
}
run "$older" /S "/D=$custom_dir"
installed_in "$custom_dir" 0.02.0003 "the older build"
run "$installer" /S
installed_in "$custom_dir" 0.02.0004 "the upgrade"
[[ ! -e $install_folder ]] || fail "the upgrade installed a second copy into $install_folder"
version=$("$wine" "$custom_dir\\tarnwick-convert.exe" --version 2>&1 | tr -d '\r')
[[ $version == "tarnwick-convert 0.02.0004" ]] || fail "the upgraded converter says '$version'"
[[ $(value "$settings_key" ProfilerXML) == "$collection" ]] || fail "the upgrade lost the remembered paths"
echo "upgraded from 0.02.0003 in place in a folder of its own with the paths kept"

# An older setup over it: asked first (No is the default answer), refused silently; nothing changes.
snapshot "$work/newer"
[[ $(status_of "$older" /S) == 4 ]] || fail "the silent downgrade did not end with exit code 4"
unchanged_since "$work/newer" "the silent downgrade"
"$wine" "$older" >/dev/null 2>&1 &
older_pid=$!
wait_for "the older setup asked nothing" '[[ -n $(setup_windows 0.02.0003) ]]'
press_until_ended "$older_pid" 0.02.0003 Return
[[ $setup_status == 4 ]] || fail "No to the downgrade's question ended with exit code $setup_status, not 4"
settle
unchanged_since "$work/newer" "No to the downgrade's question"
run "$older" /S /AllowDowngrade
installed_in "$custom_dir" 0.02.0003 "the downgrade with /AllowDowngrade"
echo "a downgrade: asked, refused silently with exit code 4, done with /AllowDowngrade"

# An upgrade into another folder than the registered one: the registered copy goes, one copy is left,
# registered where it is.
other_dir='C:\Apps\Tarnwick'
run "$installer" /S "/D=$other_dir"
installed_in "$other_dir" 0.02.0004 "the upgrade into another folder"
[[ ! -e $custom_folder ]] || fail "the upgrade into another folder left $custom_folder: $(ls -A "$custom_folder")"
[[ -e $(unix_path 'C:\Tools') ]] || fail "the upgrade removed the folder above the old copy"
echo "upgraded into another folder: the copy in $custom_dir removed, one copy left, registered in $other_dir"

run "$other_dir\\Uninstall.exe" /S /RemoveSettings
[[ ! -e $(unix_path "$other_dir") ]] || fail "left after the last uninstall: $other_dir"
! key_exists 'HKCU\Software\Tarnwick' || fail "/RemoveSettings kept the remembered paths"
! key_exists "$uninstall_key" || fail "the uninstall entry is left after the last uninstall"
echo "/RemoveSettings removed the remembered paths"
