#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metadata as desktops and software centres read them.
#   desktop_metadata.sh FOLDER-WITH-THE-CONFIGURED-FILES
set -euo pipefail
folder=$1
desktop-file-validate "$folder/org.tarnwick.Tarnwick.desktop"
appstreamcli validate --no-net --pedantic "$folder/org.tarnwick.Tarnwick.metainfo.xml"
grep -q '<release version="0.02.0004"' "$folder/org.tarnwick.Tarnwick.metainfo.xml" \
    || { echo "FAIL: the AppStream release is not 0.02.0004"; exit 1; }
