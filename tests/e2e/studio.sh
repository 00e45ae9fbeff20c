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
. "$source_dir/tests/support/studio.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }

use_scratch_folder
start_xvfb "$work"
studio_run_folder

fail() { echo "FAIL: $*" >&2; [ -f log.txt ] && sed 's/^/log: /' log.txt >&2; exit 1; }

start_studio --at 45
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

end_studio
echo "the studio under Xvfb: ok"
