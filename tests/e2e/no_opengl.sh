#!/usr/bin/env bash
# A display without OpenGL (Xvfb without its GLX extension): the studio says
# so in one line and ends with status 1; the player's log keeps its own
# "CreateWindowEx foired." and says on the next line that the display has
# no OpenGL, the setup dialog comes back, and Quit then ends the player
# with status 1: it never played.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }

enter_run_folder -extension GLX
ln -s "$source_dir/data" data

fail() { echo "FAIL: $*" >&2; [ -f log.txt ] && sed 's/^/log: /' log.txt >&2; exit 1; }

status=0
"$build/quillon-studio" >"$work/out.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the studio ended with $status: $(cat "$work/out.txt")"
grep -q "^quillon-studio: the display $DISPLAY offers no OpenGL" "$work/out.txt" ||
  fail "the studio does not say that OpenGL is missing: $(cat "$work/out.txt")"

rm -f log.txt
"$build/quillon" >"$work/out.txt" 2>&1 &
program_pid=$!
# Start fails at once and the dialog comes back, often before anything can
# see it gone: the log tells that the run was tried. Enter again only while
# it has not been (the dialog may not have had the keyboard yet).
wait_for_setup_dialog 60 >/dev/null || fail "no setup dialog: $(cat "$work/out.txt")"
sleep 0.3
tried=""
for _ in $(seq 20); do
  xdotool key --clearmodifiers Return
  for _ in $(seq 30); do
    grep -q "^CreateWindowEx foired" log.txt 2>/dev/null && { tried=yes; break 2; }
    sleep 0.1
  done
done
[ -n "$tried" ] || fail "Start was never tried: $(cat "$work/out.txt")"
# The failed run brings the dialog back.
wait_for_setup_dialog 60 >/dev/null || fail "no setup dialog after the failed run: $(cat "$work/out.txt")"
grep -A1 -q "^CreateWindowEx foired\.$(printf '\r')$" log.txt || fail "no CreateWindowEx line"
grep -A1 "^CreateWindowEx foired\." log.txt | tail -n 1 | grep -q "offers no OpenGL" ||
  fail "the line after CreateWindowEx does not say that OpenGL is missing"
press_quit 60 || fail "Quit did not close the setup dialog"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 1 ] || fail "the player ended with $status after a run that could not start"
echo "no OpenGL: ok"
