#!/usr/bin/env bash
# Tarnwick.exe as a file: it imports only DLLs of Windows itself (everything else is linked in), and
# its resources hold the manifest (common controls 6, per-monitor DPI awareness, long paths), the
# version information and the icon.
#   program_file.sh TARNWICK_EXE
set -euo pipefail
exe=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
objdump=x86_64-w64-mingw32-objdump

imports=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort)
[[ -n $imports ]] || fail "no imports found"
for dll in $imports; do
    case $dll in
    advapi32.dll | comctl32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | ole32.dll | shell32.dll | shlwapi.dll | user32.dll) ;;
    *) fail "imports $dll, which is not one of the Windows DLLs that the window needs" ;;
    esac
done

for text in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' '>PerMonitorV2,PerMonitor</dpiAwareness>' \
            '>true/pm</dpiAware>' '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true'; do
    grep -qF -- "$text" "$exe" || fail "the manifest lacks $text"
done

utf16_strings=$(strings -el "$exe")
for text in Tarnwick.exe 0.02.0004; do
    grep -qxF "$text" <<<"$utf16_strings" || fail "the version information lacks $text"
done
echo "program_file: imports $(echo $imports), manifest and version information present"
