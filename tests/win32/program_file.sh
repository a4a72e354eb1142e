#!/usr/bin/env bash
# Tarnwick.exe as a file: its resources hold the manifest (common controls 6, per-monitor DPI
# awareness, long paths, the Windows versions it supports), the version information and the icon.
# What it imports is tests/packaging/windows_imports.sh's.
#   program_file.sh TARNWICK_EXE
set -euo pipefail
exe=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

for text in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' '>PerMonitorV2,PerMonitor</dpiAwareness>' \
            '>true/pm</dpiAware>' '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true' \
            'name="Tarnwick.Tarnwick" version="0.2.0.4"' '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>'; do
    grep -qF -- "$text" "$exe" || fail "the manifest lacks $text"
done

utf16_strings=$(strings -el "$exe")
for text in Tarnwick.exe 0.02.0004; do
    grep -qxF "$text" <<<"$utf16_strings" || fail "the version information lacks $text"
done
echo "program_file: manifest and version information present"
