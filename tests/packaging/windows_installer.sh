#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own, as a user and an administrator use it:
#   1. "/S" installs silently for the current user: the programs, the read-me, the licence and the
#      notices under %LOCALAPPDATA%\Programs\Tarnwick, the Start-menu shortcut "Tarnwick" to
#      Tarnwick.exe with its icon, and the uninstall entry that Apps & features lists (name, version,
#      publisher, icon, size, uninstall commands) in HKCU;
#   2. the window started through the shortcut converts a sample, typed in with xdotool, into what
#      the Linux converter writes, and stores both paths; the installed tarnwick-convert.exe does the
#      same from the command line;
#   3. "Uninstall.exe /S" leaves nothing of the program, files or registry, but the remembered paths;
#   4. over an older build (the same installer one revision lower) installed with "/D=" into a folder
#      of its own, the installer upgrades in place: that folder, one entry, the new version, the paths
#      kept; "Uninstall.exe /S /RemoveSettings" removes them too.
#   windows_installer.sh WINE WINESERVER INSTALLER OLDER_INSTALLER LINUX_CONVERT SAMPLES_DIR WORK_DIR
set -euo pipefail
wine=$1 wineserver=$2 installer=$3 older=$4 linux=$5 samples=$6 work=$7
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no X display: scripts/build-windows runs this test on its Xvfb server"
[[ -x $linux ]] || fail "the Linux converter $linux is missing"
for file in "$installer" "$older"; do [[ -f $file ]] || fail "$file is missing: build the windows preset"; done

# A prefix of its own, made afresh: nothing of an earlier run or of the other tests is in it.
rm -rf "$work"
mkdir -p "$work/files"
export WINEPREFIX=$work/prefix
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
value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null | iconv -f CP437 -t UTF-8 | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
key_exists() { "$wine" reg query "$1" >/dev/null 2>&1; }
# What drive C: holds outside Windows' own folder and the temporary folders, and what HKCU\Software
# says, so that an uninstall can be compared with the state before the install.
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -ipath '*/temp' -prune -o -print | sort) >"$1.files"
    "$wine" reg export 'HKCU\Software' "$(windows_path "$1.reg")" /y >/dev/null 2>&1
    iconv -f UTF-16LE -t UTF-8 "$1.reg" | tr -d '\r' >"$1.registry"
}

local_app_data=$("$wine" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir="$local_app_data\\Programs\\Tarnwick"
install_folder=$(unix_path "$install_dir")
start_menu_dir="$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs"
start_menu=$(unix_path "$start_menu_dir")
shortcut=$start_menu/Tarnwick.lnk
[[ -n $install_folder && -n $start_menu ]] || fail "the user's folders are not known to Wine"
snapshot "$work/before"

# 1. A silent install for the current user.
run "$installer" /S
expected_files="LICENSE.txt README.txt Tarnwick.exe Uninstall.exe notices notices/gcc-runtime-libstdc++-libgcc.txt notices/libxml2.txt notices/mingw-w64-runtime-and-winpthreads.txt tarnwick-convert.exe "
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

# 3. A silent uninstall: nothing left but the remembered paths.
run "$install_dir\\Uninstall.exe" /S
[[ ! -e $install_folder ]] || fail "left in $install_folder: $(cd "$install_folder" && find . -mindepth 1 | tr '\n' ' ')"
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
echo "uninstalled: no file, shortcut or registry entry left but $settings_key"

# 4. An upgrade over the older build, which an administrator put into a folder of their choice: in
#    place there, one entry, the new version, the paths kept.
# No blank in it: Wine would quote the argument, and "/D=" takes no quotes.
custom_dir="$local_app_data\\Tools\\Tarnwick"
custom_folder=$(unix_path "$custom_dir")
run "$older" /S "/D=$custom_dir"
[[ $(value "$uninstall_key" DisplayVersion) == 0.02.0003 ]] || fail "the older build shows '$(value "$uninstall_key" DisplayVersion)'"
[[ -f $custom_folder/Tarnwick.exe ]] || fail "/D= did not choose the folder: nothing in $custom_folder"
run "$installer" /S
[[ $(value "$uninstall_key" DisplayVersion) == 0.02.0004 ]] || fail "after the upgrade the entry shows '$(value "$uninstall_key" DisplayVersion)'"
[[ $(value "$uninstall_key" InstallLocation) == "$custom_dir" ]] || fail "the upgrade moved to '$(value "$uninstall_key" InstallLocation)'"
[[ ! -e $install_folder ]] || fail "the upgrade installed a second copy into $install_folder"
[[ $("$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | grep -ci tarnwick) == 1 ]] ||
    fail "more than one uninstall entry after the upgrade"
found=$(cd "$custom_folder" && find . -mindepth 1 | sed 's#^\./##' | sort | tr '\n' ' ')
[[ $found == "$expected_files" ]] || fail "after the upgrade: '$found'"
version=$("$wine" "$custom_dir\\tarnwick-convert.exe" --version 2>&1 | tr -d '\r')
[[ $version == "tarnwick-convert 0.02.0004" ]] || fail "the upgraded converter says '$version'"
[[ $(value "$settings_key" ProfilerXML) == "$collection" ]] || fail "the upgrade lost the remembered paths"
run "$custom_dir\\Uninstall.exe" /S /RemoveSettings
[[ ! -e $custom_folder ]] || fail "left after the second uninstall: $custom_folder"
! key_exists 'HKCU\Software\Tarnwick' || fail "/RemoveSettings kept the remembered paths"
! key_exists "$uninstall_key" || fail "the uninstall entry is left after the second uninstall"
echo "upgraded from 0.02.0003 in place in a folder of its own with the paths kept; /RemoveSettings removed them"
