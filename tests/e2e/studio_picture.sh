#!/usr/bin/env bash
# What the studio's window shows, under Xvfb: a broken plate on a red line
# of the overlay until it is mended (saved whole again), the title card in
# part 0 after Home (as the capture draws it there, not the last frame of
# the part left behind), and the picture's aspect kept with black bars in a
# window resized wider.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }

enter_run_folder
mkdir data
cp -rs "$source_dir/data/." data/
plate=data/text/demo.jpg
rm "$plate"
echo "not a picture" >"$plate"

fail() { echo "FAIL: $*" >&2; [ -f log.txt ] && sed 's/^/log: /' log.txt >&2; exit 1; }

logged() {
  for _ in $(seq 600); do
    grep -q "$1" log.txt 2>/dev/null && return 0
    sleep 0.1
  done
  fail "log.txt never said '$1'"
}

# The window's picture as a PNG in the build folder.
shot() {
  xwd -id "$window" -silent >"$work/shot.xwd"
  convert "$work/shot.xwd" "$build/e2e-studio-$1.png"
}
# The share of a region's pixels that are the overlay's red (x y w h).
red_share() {
  convert "$build/e2e-studio-$1.png" -crop "$2" +repage -fx '(r>0.3 && g<0.15 && b<0.15) ? 1 : 0' \
    -format '%[fx:mean]' info:
}

"$build/quillon-studio" --at 50 >"$work/out.txt" 2>&1 &
program_pid=$!
window=""
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Plinthor$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the studio ended instead of running: $(cat "$work/out.txt")"
  sleep 0.1
done
[ -n "$window" ] || fail "no studio window: $(cat "$work/out.txt")"
logged 'STUDIO> at 50.000 s'
grep -q "^quillon-studio: ./$plate: Not a JPEG file" "$work/out.txt" || fail "the broken plate is not on stderr"

# The broken plate's line, red at the top left, until the file is mended.
xdotool key --window "$window" space
sleep 1
shot broken
share=$(red_share broken 400x16+0+0)
awk -v s="$share" 'BEGIN { exit !(s > 0.3) }' || fail "no red line for the broken plate (share $share)"
rm "$plate"
cp "$source_dir/$plate" "$plate"
logged "STUDIO> ./$plate loads again"
sleep 1
shot mended
share=$(red_share mended 400x16+0+0)
awk -v s="$share" 'BEGIN { exit !(s < 0.05) }' || fail "the red line stays after the plate is mended (share $share)"

# Home: part 0 shows the title card, as the capture draws it at 1 s.
xdotool key --window "$window" Home
logged 'STUDIO> at 0.000 s, part 0'
sleep 1
shot home
"$build/quillon-capture" --at 1 --size 800x600 -q -o "$work/title.png" || fail "no capture of the title card"
difference=$(compare -metric RMSE "$build/e2e-studio-home.png" "$work/title.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }' || fail "part 0 after Home is not the title card (RMSE $difference)"

# Wider: the picture keeps its 4:3 with bars at the sides.
xdotool windowsize "$window" 1000 600
for _ in $(seq 100); do
  [ "$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')" = 1000 ] && break
  sleep 0.1
done
sleep 2
shot wide
bars=$(convert "$build/e2e-studio-wide.png" \( +clone -crop 90x600+0+0 \) \( -clone 0 -crop 90x600+910+0 \) \
  -delete 0 -append -format '%[fx:maxima]' info:)
middle=$(convert "$build/e2e-studio-wide.png" -crop 780x600+110+0 -colorspace Gray -format '%[fx:mean]' info:)
awk -v b="$bars" -v m="$middle" 'BEGIN { exit !(b < 0.02 && m > 0.03) }' ||
  fail "no black bars beside the picture (bars $bars, picture $middle)"

xdotool key --window "$window" Escape
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "Escape ended the studio with $status"
grep -q "FX Suxx" "$work/out.txt" && fail "a box: $(cat "$work/out.txt")"
echo "the studio's picture under Xvfb: ok"
