#!/usr/bin/env bash
# Compiles a Windows program's resource script with the MinGW resource compiler and checks that the
# result holds the version information and, where the script names one, the icon.
#   windows_resources.sh PROGRAM.rc OUTPUT.o ORIGINAL_FILENAME INTERNAL_NAME with-icon|without-icon
set -euo pipefail
rc_file=$1
object=$2
file_name=$3
internal_name=$4
icon=$5
windres=x86_64-w64-mingw32-windres
command -v "$windres" >/dev/null || { echo "$windres is missing (scripts/install-deps test installs it)"; exit 1; }

# The host C preprocessor will do: the script includes no Windows header.
"$windres" --preprocessor=cpp --input-format=rc --output-format=coff -i "$rc_file" -o "$object"

hex() { od -An -v -tx1 "$@" | tr -d ' \n'; }
object_hex=$(hex "$object")
fail() { echo "FAIL: $*"; exit 1; }

# VS_FIXEDFILEINFO: signature, structure version, then file and product version 0.2.0.4 as two
# 32-bit little-endian halves each.
[[ $object_hex == *bd04effe0000010002000000040000000200000004000000* ]] || fail "fixed version 0,2,0,4 not found"

# The string table, stored as UTF-16LE.
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | hex; }
for entry in "ProductName=Tarnwick" "InternalName=$internal_name" "OriginalFilename=$file_name" \
             "FileVersion=0.02.0004" "ProductVersion=0.02.0004" \
             "LegalCopyright=Copyright (c) 2026 the Tarnwick developers, MIT licence"; do
    key=${entry%%=*}
    value=${entry#*=}
    # Key, NUL padding to a 32-bit boundary, then the value.
    [[ $object_hex =~ $(utf16 "$key")(00)+$(utf16 "$value")0000 ]] || fail "$key is not \"$value\""
done

# The icon's picture data, taken from the .ico file the script names, must be embedded as it is.
if [[ $icon == without-icon ]]; then
    ! grep -q ICON "$rc_file" || fail "$rc_file names an icon"
    echo "windows_resources: $rc_file compiles and holds version 0.02.0004"
    exit 0
fi
ico_file=$(sed -n 's/^1 ICON "\(.*\)"$/\1/p' "$rc_file")
[[ -f $ico_file ]] || fail "icon file '$ico_file' not found"
image_offset=$(od -An -j18 -N4 -tu4 "$ico_file" | tr -d ' ')
image_start=$(hex -j "$image_offset" -N 256 "$ico_file")
[[ $object_hex == *"$image_start"* ]] || fail "the icon's picture is not in the resources"
echo "windows_resources: $rc_file compiles and holds version 0.02.0004 and the icon"
