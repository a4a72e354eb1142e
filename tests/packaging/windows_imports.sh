#!/usr/bin/env bash
# The Windows programs start on Windows 7 SP1: they import only Windows' own DLLs (everything else
# is linked in), and of those only calls that Windows 7 SP1 has, as windows7-imports.txt lists them.
# A call that came later (the per-window DPI family of Windows 10 above all) would keep the program
# from starting there with "entry point not found".
#   windows_imports.sh ALLOWED_LIST EXE...
set -euo pipefail
allowed_list=$1
shift
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "$objdump is missing (scripts/install-deps windows installs it)"; exit 1; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Newer than Windows 7, whatever the list says: the DPI calls of Windows 8.1 and 10.
later_than_windows_7='^(GetDpiFor(Window|System|Monitor)|GetSystemDpiForProcess|SystemParametersInfoForDpi|GetSystemMetricsForDpi|AdjustWindowRectExForDpi|EnableNonClientDpiScaling|(Set|Get)(Process|Thread)DpiAwareness(Context)?|GetWindowDpiAwarenessContext|GetDpiFromDpiAwarenessContext|AreDpiAwarenessContextsEqual|GetAwarenessFromDpiAwarenessContext|IsValidDpiAwarenessContext|LogicalToPhysicalPointForPerMonitorDPI|PhysicalToLogicalPointForPerMonitorDPI|OpenThemeDataForDpi|GetSystemTimePreciseAsFileTime|SetThreadDescription|GetThreadDescription|WaitOnAddress|WakeByAddress(Single|All)|CreateFile2|CopyFile2|GetCurrentThreadStackLimits)$'

allowed=$(grep -v '^#' "$allowed_list" | tr '[:upper:]' '[:lower:]')
for exe in "$@"; do
    name=$(basename "$exe")
    # "DLL FUNCTION" for every import by name, from the import tables that objdump interprets.
    imports=$("$objdump" -p "$exe" | awk '
        /^\tDLL Name: / { dll = tolower($3); next }
        /^$/ { dll = "" }
        dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ { print dll, $3 }')
    [[ -n $imports ]] || { fail "$name: no imports found"; continue; }
    while read -r dll function; do
        if [[ $function =~ $later_than_windows_7 ]]; then
            fail "$name imports $dll $function, which Windows 7 lacks: look it up at run time (GetProcAddress)"
        elif [[ $dll != msvcrt.dll ]] && ! grep -qxF "$dll ${function,,}" <<<"$allowed"; then
            fail "$name imports $dll $function, which is not on the list of calls that Windows 7 SP1 has ($allowed_list)"
        fi
    done <<<"$imports"
    echo "$name: $(wc -l <<<"$imports") imports from $(awk '{print $1}' <<<"$imports" | sort -u | tr '\n' ' ')"
done
exit $((failures > 0))
