#!/usr/bin/env bash
# quillon-capture.exe under Wine draws the frames the Linux build draws:
# the same llvmpipe renders both, so what may differ is the rounding of the
# two C libraries' sines and cosines, which moves an edge by a pixel here
# and there. At a moment in each kind of part, at most 0.5% of the pixels
# may differ by more than 2 levels, and none by more than 32; the figures
# are printed. Then the video output: through named pipes to a stand-in
# encoder (every byte of picture and sound arrives), and without one on
# the search path a one-line reason, while PNG output still works.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/wine_env.sh"

need_windows quillon-capture.exe fake_encoder/ffmpeg.exe
[ -x "$linux_build/quillon-capture" ] || fail "$linux_build/quillon-capture is missing: make build builds it"
need_production
start_wine
run_folder

# title card, meshes, hypercube, spinning card, four cards, cube scene,
# greetings card, the long calm scene
largest=0
for t in 3 8 27.5 40.5 48.5 53.5 60.5 100; do
  "$linux_build/quillon-capture" --at "$t" -o "linux-$t.png" >"$work/out.txt" 2>&1 ||
    fail "the Linux capture at $t: $(cat "$work/out.txt")"
  win quillon-capture.exe --at "$t" -o "wine-$t.png" >"$work/out.txt" 2>&1 ||
    fail "the Windows capture at $t: $(cat "$work/out.txt")"
  # The largest difference of any channel at each pixel.
  convert "linux-$t.png" "wine-$t.png" -compose difference -composite -separate \
    -evaluate-sequence max "diff-$t.png"
  most=$(convert "diff-$t.png" -format '%[fx:round(maxima*255)]' info:)
  over=$(convert "diff-$t.png" -threshold 1% -format '%[fx:round(mean*w*h)]' info:)  # 2.55 levels
  differing=$(convert "diff-$t.png" -threshold 0 -format '%[fx:round(mean*w*h)]' info:)
  total=$(convert "diff-$t.png" -format '%[fx:w*h]' info:)
  echo "at $t s: $differing pixels differ, $over by more than 2 levels, the largest by $most"
  [ "$most" -gt "$largest" ] && largest=$most
  [ "$most" -le 32 ] || fail "at $t s a pixel differs by $most levels (diff-$t.png)"
  [ $((over * 200)) -le "$total" ] || fail "at $t s $over of $total pixels differ by more than 2 levels"
done
echo "largest difference: $largest levels"
grep -q 'CAPTURE> 1 frames from 100' log.txt || fail "no log.txt beside data/"

# A video through the stand-in encoder: 0.5 s at 60 frames/s of 800x600
# RGB, and 0.5 s of 44.1 kHz 16-bit stereo.
WINEPATH=$(win_path "$windows_build/fake_encoder") win quillon-capture.exe --from 10 --to 10.5 -o clip.mp4 \
  >"$work/out.txt" 2>&1 || fail "capture into the stand-in encoder: $(cat "$work/out.txt")"
read -r video sound <clip.mp4 || fail "the stand-in encoder wrote nothing: $(cat "$work/out.txt")"
[ "$video" -eq $((30 * 800 * 600 * 3)) ] || fail "the encoder read $video bytes of picture"
[ "$sound" -ge $((22050 * 4 - 4 * 1470)) ] && [ "$sound" -le $((22050 * 4 + 4 * 1470)) ] ||
  fail "the encoder read $sound bytes of sound"

# No encoder anywhere: one line that says so (then where the log is), and
# no video.
status=0
win quillon-capture.exe --from 10 --to 10.5 -o none.mp4 >"$work/out.txt" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a video without ffmpeg succeeded: $(cat "$work/out.txt")"
grep -q 'ffmpeg program, which is not on the search path' "$work/out.txt" ||
  fail "no reason for the missing encoder: $(cat "$work/out.txt")"
[ "$(grep -c ffmpeg "$work/out.txt")" -eq 1 ] || fail "more than one line about it: $(cat "$work/out.txt")"
[ ! -e none.mp4 ] || fail "a video was left without an encoder"
win quillon-capture.exe --from 10 --to 10.05 -o frames/ >"$work/out.txt" 2>&1 ||
  fail "PNG frames: $(cat "$work/out.txt")"
[ "$(ls frames | wc -l)" -eq 3 ] || fail "expected 3 PNG frames, got: $(ls frames)"
echo "quillon-capture.exe under Wine: ok"
