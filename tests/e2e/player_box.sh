#!/usr/bin/env bash
# The player's "FX Suxx" box under Xvfb, with a scene used twice broken and
# a plate cut short: the log names the file before its box shows, one box a
# file; OK goes on loading and the production plays. Escape in the box, or
# SIGTERM while it is up, ends the player as it would without the box
# (status 0), and no process of the box's is left behind.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }

enter_run_folder
mkdir data
cp -rs "$source_dir/data/." data/
scene=./data/etoile-donuts/etoile-donuts.3ds
plate=./data/text/demo.jpg
rm "$scene" "$plate"
echo "not a scene" >"$scene"
head -c 2000 "$source_dir/$plate" >"$plate"

fail() { echo "FAIL: $*" >&2; [ -f log.txt ] && sed 's/^/log: /' log.txt >&2; exit 1; }

# The box's window, once it is up (up to 60 s while the player lives).
box_window() {
  for _ in $(seq 600); do
    local id
    id=$(xdotool search --name '^Error$' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The box for $1 is up, its file already in the log, and no other process
# of the player's stands behind it.
expect_box_for() {
  local id
  id=$(box_window) || fail "no box for $1: $(cat "$work/out.txt")"
  grep -q "^${1//./\\.}: " log.txt || fail "the box for $1 came before its log line"
  [ -z "$(pgrep -P "$program_pid" || true)" ] || fail "the box runs in a process of its own: $(pgrep -a -P "$program_pid")"
  echo "$id"
}

press_in() { xdotool windowfocus --sync "$1" 2>/dev/null || true; xdotool key "$2"; }

start_player() {
  rm -f log.txt
  "$build/quillon" >"$work/out.txt" 2>&1 &
  program_pid=$!
  press_start 60 || fail "Start did not close the setup dialog"
}

# Ends within 30 s with status 0 and leaves nothing behind.
expect_end() {
  for _ in $(seq 300); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && fail "$1 left the player running"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$1 ended the player with $status: $(cat "$work/out.txt")"
  [ -z "$(xdotool search --name '^Error$' 2>/dev/null || true)" ] || fail "$1 left a box on the screen"
  program_pid=""
}

# OK on each box: one a file, then the production plays.
start_player
press_in "$(expect_box_for "$scene")" Return
press_in "$(expect_box_for "$plate")" Return
wait_for_plinthor "$work/out.txt"
sleep 1
[ -z "$(xdotool search --name '^Error$' 2>/dev/null || true)" ] || fail "a third box for two broken files"
[ "$(grep -c "^${scene//./\\.}: " log.txt)" -eq 1 ] || fail "the scene used twice is told more than once"
kill -TERM "$program_pid"
expect_end "SIGTERM during the run"

# Escape in the first box.
start_player
press_in "$(expect_box_for "$scene")" Escape
expect_end "Escape in the box"

# SIGTERM while the first box is up.
start_player
expect_box_for "$scene" >/dev/null
kill -TERM "$program_pid"
expect_end "SIGTERM while the box is up"
echo "the player's box under Xvfb: ok"
