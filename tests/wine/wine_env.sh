# Shell helpers for running the Windows programs under Wine. Source this
# file (it sources tests/support/setup_dialog.sh), then:
#
#   need_windows PROGRAM...  fails, never skips, when Wine or a program of the
#                            Windows build is missing, saying what to run
#   start_wine               a scratch folder $work, an Xvfb of its own
#                            (DISPLAY), and a fresh Wine prefix in
#                            $work/prefix (WINEPREFIX), booted
#   win PROGRAM ARGS...      runs PROGRAM of the Windows build under Wine,
#                            in the foreground; its exit status is the program's
#   win_path FILE            the Windows name of a Linux path (Z:\...)
#   need_production          fails when the checkout has no data/ (make data)
#   run_folder               makes $work/run holding data/ (a link to the
#                            checkout's) and goes there
#
# Wine says nothing of its own (WINEDEBUG=-all) and never offers to install
# its .NET or HTML engines. At exit the prefix's Wine processes end (its
# wineserver is told to end them), then the Xvfb; the scratch folder goes.
#
# The script defines fail() before calling these.

source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
windows_build=${QUILLON_WINDOWS_BUILD:-$source_dir/build/windows}
# The Linux build the Windows one sits in (make windows: build/windows).
linux_build=${QUILLON_LINUX_BUILD:-$(dirname "$windows_build")}
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
. "$source_dir/tests/support/setup_dialog.sh"

need_windows() {
  local p
  [ -x "$wine64" ] && [ -x "$wineserver" ] ||
    fail "Wine is not installed ($wine64): tools/windows/install-packages.sh installs it (make test-windows runs it)"
  for p in "$@"; do
    [ -f "$windows_build/$p" ] || fail "$windows_build/$p is missing: make windows builds it"
  done
}

start_wine() {
  use_scratch_folder
  trap _end_wine EXIT
  start_xvfb "$work" || fail "Xvfb did not start"
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  # The first start of a prefix makes it (some 20 s); the wait ends with
  # the last of the processes that made it.
  timeout 300 "$wine64" wineboot --init >"$work/wineboot.txt" 2>&1 ||
    fail "the Wine prefix could not be made: $(tail -n 5 "$work/wineboot.txt")"
  timeout 300 "$wineserver" --wait || fail "the Wine prefix did not settle"
}

_end_wine() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && "$wineserver" --kill 2>/dev/null
  _end_scratch
}

win() {
  local program=$1
  shift
  "$wine64" "$windows_build/$program" "$@"
}

need_production() {
  [ -f "$source_dir/data/qv3.mp3" ] || fail "no production in $source_dir/data: make data makes it"
}

run_folder() {
  mkdir -p "$work/run"
  ln -s "$source_dir/data" "$work/run/data"
  cd "$work/run"
}

win_path() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
