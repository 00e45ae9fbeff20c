#!/usr/bin/env bash
# The Windows backend of platform/ on the system's own calls, under Wine
# (tests/wine/platform_test.cpp): the registry, files, paths, the setup
# dialog's templates as the system's own dialogs.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/wine_env.sh"

need_windows win32_platform_test.exe
start_wine
cd "$work"
win win32_platform_test.exe || fail "win32_platform_test.exe failed (above)"
