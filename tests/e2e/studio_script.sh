#!/usr/bin/env bash
# quillon-studio plays data/script.txt as it is saved. Paused at 56.12 s,
# a second into the first greetings card (part 20 at 55.12 s): moving that
# part's start half a second later shows its flash half a second younger
# at once, at the same time and still paused; a typo then shows its line
# and column at the top of the window and in the log while the moved part
# plays on; the script as it was brings back the first picture, pixel for
# pixel.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"
. "$source_dir/tests/support/studio.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }

use_scratch_folder
start_xvfb "$work"
studio_run_folder
# A script of our own to edit: the authored one.
rm -f data/script.txt
cp "$source_dir/demo/script.txt" data/script.txt
cp "$source_dir/demo/script.txt" "$work/script.orig"

fail() { echo "FAIL: $*" >&2; [ -f log.txt ] && sed 's/^/log: /' log.txt >&2; exit 1; }

start_studio --part 19 --size 400x300

# The window as $work/NAME.png, a moment after the state it shows.
shot() {
  sleep 1  # a few frames at the new state
  xwd -id "$window" -silent >"$work/shot.xwd"
  convert "$work/shot.xwd" "$work/$1.png"
}
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
below_overlay() { convert "$work/$1.png" -crop 400x240+0+60 +repage "$work/$1-below.png"; }

# Paused, wherever the music is when the key comes, then to exact times:
# the beginning, part by part to part 20, a second on.
logged 'STUDIO> at 52.700 s, part 19'
xdotool mousemove 100 100 key --window "$window" space
xdotool key --window "$window" Home
logged 'STUDIO> at 0.000 s, part 0'
for _ in $(seq 20); do xdotool key --window "$window" Next; done
logged 'STUDIO> at 55.120 s, part 20'
xdotool key --window "$window" Right
logged 'STUDIO> at 56.120 s, part 20'
shot card

# Part 20 half a second later: its flash, half a second younger, shows.
sed -i 's/^part 20 at 55.12$/part 20 at 55.62/' data/script.txt
logged 'STUDIO> data/script.txt read: 33 parts'
logged 'STUDIO> at 56.120 s, part 20' 2
shot moved
[ "$(differing card moved)" != 0 ] || fail "moving part 20 changed nothing on screen"

# A typo: the last good script plays on; its line and column are told.
typo_line=$(grep -n -m1 'track cube_b shrink' data/script.txt | cut -d: -f1)
sed -i "${typo_line}s/cube_b shrink/cube_b shrnk/" data/script.txt
logged 'STUDIO> data/script.txt has mistakes: the last script that read well plays on'
logged "data/script.txt:$typo_line:18: unknown parameter \"shrnk\" of kel_hypercube (did you mean \"shrink\"?)"
logged 'STUDIO> at 56.120 s, part 20' 3
shot typo
[ "$(differing moved typo)" != 0 ] || fail "the typo is not shown in the window"
below_overlay moved
below_overlay typo
[ "$(differing moved-below typo-below)" = 0 ] || fail "the picture under the message changed with the typo"
cp "$work/typo.png" "$build/e2e-studio-script.png"

# The script as it was: the first picture again, and no message.
cp "$work/script.orig" data/script.txt
logged 'STUDIO> data/script.txt read: 33 parts' 2
logged 'STUDIO> at 56.120 s, part 20' 4
shot again
[ "$(differing card again)" = 0 ] || fail "the script as it was does not show the first picture again"

end_studio
echo "the studio plays the script as it is saved: ok"
