#!/usr/bin/env bash
# A text recogniser (tesseract) reads every greetings name as written, from
# frames of the production as the capture draws them at 800x600: each plate
# in the middle of its swing (its clear frame, the plate upright but for
# its shake of up to 2 degrees) and a little after it, every name read in
# at least one of the two. The plate is taken out of the frame along the
# text effect's own geometry (a fifth of the screen each way, turned about
# the screen's lower-left corner by 60 x progress - 30 degrees) and cut at
# near white, the letters' colour.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }
command -v tesseract >/dev/null || { echo "SKIP: no tesseract (make deps)"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$source_dir/data" "$work/data"

# The plate at progress t in an 800x600 frame, upright, 576x432 (the plate
# and a tenth of it around), the letters black on white.
plate() {
  local points
  points=$(awk -v t="$2" 'BEGIN {
    a = (t * 60 - 30) * 3.14159265358979 / 180; c = cos(a); s = sin(a)
    split("1.9 1.9 3.1 1.9 3.1 3.1 1.9 3.1", u, " "); split("0 432 576 432 576 0 0 0", d, " ")
    for (i = 0; i < 4; i++) {
      X = u[2 * i + 1]; Y = u[2 * i + 2]
      printf "%.2f,%.2f %s,%s ", (c * X - s * Y) * 160, 600 - (s * X + c * Y) * 120, d[2 * i + 1], d[2 * i + 2]
    } }')
  convert "$1" -virtual-pixel black -define distort:viewport=576x432+0+0 -distort Perspective "$points" +repage \
    -channel RGB -separate -evaluate-sequence min -threshold 92% -negate -bordercolor white -border 20 "$3"
}

plates=0
while read -r file from to names; do
  plates=$((plates + 1))
  read -ra expected <<<"$names"
  text=""
  for t in 0.5 0.7; do
    at=$(awk -v a="$from" -v b="$to" -v t="$t" 'BEGIN { printf "%.4f", a + (b - a) * t }')
    (cd "$work" && "$build/quillon-capture" -q --at "$at" -o frame.png) >"$work/out" 2>&1 ||
      fail "no frame at $at s: $(cat "$work/out")"
    plate "$work/frame.png" "$t" "$work/plate.png"
    text+=" $(tesseract "$work/plate.png" - --psm 6 2>/dev/null | tr '\n' ' ')"
  done
  for name in "${expected[@]}"; do
    grep -qw -- "$name" <<<"$text" || fail "$file: \"$name\" not read; read:$text"
  done
  echo "$file: ${expected[*]}"
done < <("$build/quillon-datagen" --greetings)
[ "$plates" -gt 0 ] || fail "the generator lists no greetings plates"
echo "ok"
