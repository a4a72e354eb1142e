#!/usr/bin/env bash
# Runs a program on a D-Bus session bus of its own, which ends with it.
#   on_session_bus.sh PROGRAM [ARGUMENT...]
set -euo pipefail
if ! command -v dbus-run-session >/dev/null; then
    [[ -z ${CI:-} ]] || { echo "FAIL: dbus-run-session is missing (scripts/install-deps test installs it)"; exit 1; }
    echo "SKIP: dbus-run-session is missing"
    exit 77
fi
exec dbus-run-session -- "$@"
