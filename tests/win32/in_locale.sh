#!/usr/bin/env bash
# Runs a command as a user of LOCALE starts a program: LANG is LOCALE and no other locale variable is
# set. Wine takes the user's language of Windows from the locale, which glibc must have: it is built
# from glibc's own sources into FOLDER (the test's, in the build folder), as no locale is installed.
#   in_locale.sh FOLDER LOCALE COMMAND...
set -euo pipefail
folder=$1 locale=$2
shift 2
unset LANGUAGE LC_ALL LC_MESSAGES LC_CTYPE
if [[ $locale == *.* ]]; then
    mkdir -p "$folder"
    # localedef ends with 1 when it only warns: the built locale itself tells.
    [[ -d $folder/$locale ]] || localedef -i "${locale%%.*}" -f "${locale#*.}" "$folder/$locale" || true
    [[ -d $folder/$locale ]] || { echo "FAIL: could not build the locale $locale (is the locales package installed?)" >&2; exit 1; }
    export LOCPATH=$folder
fi
export LANG=$locale
exec "$@"
