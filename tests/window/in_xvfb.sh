#!/usr/bin/env bash
# Runs a program in a real X server of its own (Xvfb) through Qt's xcb platform, so that what it grabs
# from the screen is what the server shows.
#   in_xvfb.sh PROGRAM [ARGUMENT...]
set -euo pipefail

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is missing"; exit 77; }
display_file=$(mktemp)
trap 'rm -f "$display_file"; [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null' EXIT
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
waited=0
until [[ -s $display_file ]]; do
    ((waited++ < 100)) || { echo "FAIL: Xvfb did not start"; exit 1; }
    sleep 0.1
done
export DISPLAY=:$(head -n 1 "$display_file") QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
