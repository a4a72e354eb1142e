#!/usr/bin/env bash
# Tarnwick.exe as a user of each locale starts it under Wine, which makes the locale the user's
# language of Windows: its window, read back from the running program, shows the labels and the
# button in German under de_DE.UTF-8, in French under fr_FR.UTF-8, and in English under C and under
# it_IT.UTF-8 (a language without a catalogue).
#   real_window_language.sh WINE TARNWICK_EXE WINDOW_TEXTS LOCALES_FOLDER
set -euo pipefail
wine=$1 exe=$2 window_texts=$3 locales=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no X display: scripts/build-windows runs this test on its Xvfb server"
in_locale=$(dirname "$0")/in_locale.sh
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null || true' EXIT
nbsp=$'\xc2\xa0' # U+00A0, which French puts before a colon

cases=(
    "de_DE.UTF-8|Static: Pfad zur XML-Datei von DVD Profiler 3:|Button: Los!"
    "fr_FR.UTF-8|Static: Chemin du fichier XML de DVD Profiler${nbsp}3${nbsp}:|Button: Lancer"
    "C|Static: Enter Path to DVD Profiler 3 XML file:|Button: Go!"
    "it_IT.UTF-8|Static: Enter Path to DVD Profiler 3 XML file:|Button: Go!"
)
for case in "${cases[@]}"; do
    IFS='|' read -r locale label button <<<"$case"
    bash "$in_locale" "$locales" "$locale" "$wine" "$exe" &
    pid=$!
    waited=0
    until shown=$("$wine" "$window_texts" Tarnwick 2>/dev/null | tr -d '\r') && grep -q '^Button: ' <<<"$shown"; do
        ((waited++ < 90)) || fail "$locale: no window named Tarnwick appeared"
        sleep 1
    done
    grep -qxF -- "$label" <<<"$shown" || fail "$locale: the window does not show '$label': $shown"
    grep -qxF -- "$button" <<<"$shown" || fail "$locale: the window does not show '$button': $shown"
    # Closed as a user closes it; it stores the paths it was given back.
    tries=0
    while kill -0 "$pid" 2>/dev/null; do
        ((tries++ < 10)) || fail "$locale: the window did not close"
        window=$(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | head -n 1) || true
        [[ -z $window ]] || { xdotool windowfocus --sync "$window" 2>/dev/null && sleep 0.3 && xdotool key alt+F4 || true; }
        sleep 1.5
    done
    wait "$pid" || fail "$locale: the program ended with status $?"
    pid=
    echo "$locale: '$label', '$button'"
done
