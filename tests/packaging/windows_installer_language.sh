#!/usr/bin/env bash
# The installer under Wine in the user's language of Windows, which Wine takes from the locale: in a
# fresh prefix of its own, started under de_DE.UTF-8, fr_FR.UTF-8 and C (each locale built from glibc's
# sources, as none is installed), as a user starts it:
#   1. its pages, read from its window: the welcome page with NSIS's own buttons and the installer's
#      own text in that language, Next to the licence page in it, then Cancel and Yes to the question
#      that it asks in that language;
#   2. a silent install: the Start menu's shortcut described in that language, the read-me in that
#      language beside the English one; a silent uninstall leaves nothing of the program.
#   windows_installer_language.sh WINE WINESERVER INSTALLER WINDOW_TEXTS LOCALES_FOLDER WORK_DIR
set -euo pipefail
wine=$1 wineserver=$2 installer=$3 window_texts=$4 locales=$5 work=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no X display: scripts/build-windows runs this test on its Xvfb server"
[[ -f $installer ]] || fail "$installer is missing: build the windows preset"
in_locale=$(dirname "$0")/../win32/in_locale.sh

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1
settle() { timeout 120 "$wineserver" -w || fail "a Windows program of the prefix did not end"; }
settle
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
start_menu=$(unix_path "$("$wine" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
install_folder=$(unix_path "$("$wine" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')\\Programs\\Tarnwick")
[[ -n $start_menu && -n $install_folder ]] || fail "the user's folders are not known to Wine"

# What the windows whose title begins with $1 show (window_texts; a page adds its own part to the
# title), or nothing while there is none.
shown() { "$wine" "$window_texts" "$1" 2>/dev/null | tr -d '\r' || true; }
wait_for_text() { # TITLE TEXT WHAT: waits until a window of TITLE shows TEXT
    local waited=0
    until grep -qF -- "$2" <<<"$(shown "$1")"; do
        ((waited++ < 90)) || fail "$3: no '$2' in the window '$1', which shows: $(shown "$1")"
        sleep 1
    done
}
press() { # TITLE KEY: the key in each window whose title begins with TITLE (a disabled one, under a
    # box, takes none)
    local id
    for id in $(xdotool search --onlyvisible --name "^$1" 2>/dev/null || true); do
        { xdotool windowfocus --sync "$id" 2>/dev/null && sleep 0.3 && xdotool key "$2"; } || true
    done
}

version=0.02.0004
nbsp=$'\xc2\xa0' # U+00A0, which French puts before a colon
# locale | title | the welcome text's first line | Next | the licence page's title | the question
# whether to cancel | the shortcut's description | the read-me in the language
cases=(
    "de_DE.UTF-8|Installation von Tarnwick $version|Hiermit wird Tarnwick $version nur für Sie installiert, ohne Administratorrechte.|&Weiter >|Lizenzabkommen|Sind Sie sicher, dass Sie die Installation von Tarnwick $version abbrechen möchten?|Tarnwick $version: Disc-ID-Dateien aus DVD-Profiler-Exporten|README.de.txt"
    "fr_FR.UTF-8|Installation de Tarnwick $version|Ceci installe Tarnwick $version pour vous seul, sans droits d’administrateur.|&Suivant >|Licence utilisateur|Êtes-vous sûr de vouloir quitter l'installation de Tarnwick $version ?|Tarnwick $version${nbsp}: fichiers d’ID de disque tirés des exports de DVD Profiler|README.fr.txt"
    "C|Tarnwick $version Setup|This installs Tarnwick $version for you alone, without administrator rights.|&Next >|License Agreement|Are you sure you want to quit Tarnwick $version Setup?|Tarnwick $version: disc-ID files from DVD Profiler exports|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r locale title welcome next licence question description readme <<<"$case"
    # 1. The pages as a user sees them.
    bash "$in_locale" "$locales" "$locale" "$wine" "$installer" >/dev/null 2>&1 &
    setup=$!
    wait_for_text "$title" "$welcome" "$locale: the welcome page"
    page=$(shown "$title")
    grep -qF -- "$welcome" <<<"$page" || fail "$locale: the welcome page does not say '$welcome': $page"
    grep -qxF -- "Button: $next" <<<"$page" || fail "$locale: the welcome page has no button '$next': $page"
    press "$title" Return
    wait_for_text "$title" "Static: $licence" "$locale: Next"
    press "$title" Escape
    wait_for_text "$title" "Static: $question" "$locale: Cancel"
    press "$title" Return
    waited=0
    while kill -0 "$setup" 2>/dev/null; do
        ((waited++ < 60)) || fail "$locale: Yes to '$question' did not end the setup"
        press "$title" Return
        sleep 1
    done
    settle
    [[ ! -e $install_folder ]] || fail "$locale: the cancelled setup installed something"
    echo "$locale: the welcome page says '$welcome' with '$next'; the licence page '$licence'; Cancel asks '$question'"

    # 2. A silent install in that language.
    bash "$in_locale" "$locales" "$locale" "$wine" "$installer" /S || fail "$locale: the silent install failed"
    settle
    # A shell link holds its description in UTF-16.
    hex() { od -An -tx1 -v | tr -d ' \n'; }
    [[ $(hex <"$start_menu/Tarnwick.lnk") == *"$(printf '%s' "$description" | iconv -f UTF-8 -t UTF-16LE | hex)"* ]] ||
        fail "$locale: the shortcut is not described as '$description': $(strings -el "$start_menu/Tarnwick.lnk")"
    [[ -f $install_folder/README.txt ]] || fail "$locale: no README.txt"
    [[ -z $readme || -f $install_folder/$readme ]] || fail "$locale: no $readme beside README.txt"
    bash "$in_locale" "$locales" "$locale" "$wine" "$install_folder/Uninstall.exe" /S
    settle
    waited=0
    while [[ -e $install_folder ]]; do
        ((waited++ < 100)) || fail "$locale: the uninstall left $install_folder: $(ls -A "$install_folder")"
        sleep 0.2
    done
    echo "$locale: installed silently with the shortcut described as '$description'${readme:+ and $readme}; uninstalled"
done
