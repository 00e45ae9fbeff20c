#!/usr/bin/env bash
# quillon-studio under Xvfb: no setup dialog, it opens its window at 45 s,
# a pause and a jump forward are logged where they land and the paused
# window shows a picture, a jump back builds the production again, and
# saving a file under data/ reloads the production by itself, and Escape
# ends it with status 0.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }

use_scratch_folder

start_xvfb "$work"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/run/data"
# Folders of our own holding links to the production's files: a file saved
# here touches nothing in the checkout.
cp -rs "$source_dir/data/." "$work/run/data/"
cd "$work/run"

fail() { echo "FAIL: $*" >&2; [ -f log.txt ] && sed 's/^/log: /' log.txt >&2; exit 1; }

"$build/quillon-studio" --at 45 >"$work/out.txt" 2>&1 &
program_pid=$!

window=""
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Plinthor$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the studio ended instead of running: $(cat "$work/out.txt")"
  sleep 0.1
done
[ -n "$window" ] || fail "no studio window: $(cat "$work/out.txt")"

# Waits up to 60 s for a line of log.txt.
logged() {
  for _ in $(seq 600); do
    grep -q "$1" log.txt 2>/dev/null && return 0
    sleep 0.1
  done
  fail "log.txt never said '$1'"
}
logged 'STUDIO> at 45.000 s, part 16'

xdotool mousemove 100 100 key --window "$window" space
xdotool key --window "$window" Right
logged 'STUDIO> at 4[67]\.[0-9]* s, part 16'
# Paused there, the window holds that one frame: a picture, not one flat colour.
sleep 1
xwd -id "$window" -silent >"$work/shot.xwd"
convert "$work/shot.xwd" "$build/e2e-studio.png"
spread=$(convert "$build/e2e-studio.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || fail "the studio's window shows no picture (spread $spread)"
xdotool key --window "$window" Next  # Page Down: the next part's start
logged 'STUDIO> at 47.700 s, part 17'
xdotool key --window "$window" Home  # back: the production is built again
logged 'STUDIO> at 0.000 s, part 0'
echo "a maker's note" >data/text/note.txt  # a file saved under data/
logged 'STUDIO> data/ changed: reloading'
xdotool key --window "$window" space
sleep 0.5

# The run's teardown closes the window at once, perhaps before the key's
# release reaches it: the exit status says whether Escape worked.
xdotool key --window "$window" Escape 2>/dev/null || true
status=0
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "Escape ended the studio with $status: $(cat "$work/out.txt")"
if grep -q "FX Suxx" "$work/out.txt" || grep -q "init error" log.txt; then
  fail "an effect failed to load: $(cat "$work/out.txt")"
fi
echo "the studio under Xvfb: ok"
