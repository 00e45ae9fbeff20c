#!/usr/bin/env bash
# The data generator end to end: it writes every asset the production
# names; each reads back through an independent tool (ImageMagick for the
# pictures, assimp for the scenes, ffprobe for the music); a second
# generation (or the checkout's data/ when `make data` made it with this
# generator) is byte for byte the same; and the music's detected onsets fall
# within 30 ms of every flashing part's start time. The files and the
# flashing parts are the script's, asked of the generator (--list,
# --flashes), so a part moved in the script without its music fails here.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
gen="$build/quillon-datagen"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$gen" ] || fail "no generator at $gen"
"$gen" "$work/a" || fail "the generator failed"

files=$("$gen" --list) || fail "the generator cannot list the production's files"
mapfile -t pictures < <(grep '\.jpg$' <<<"$files")
mapfile -t scenes < <(grep '\.3ds$' <<<"$files")
mapfile -t paths < <(grep '\.spl$' <<<"$files")
[ ${#pictures[@]} -gt 0 ] && [ ${#scenes[@]} -gt 0 ] && [ ${#paths[@]} -gt 0 ] || fail "odd file list: $files"

# Nothing more and nothing less than the production's files.
expected=$(sort <<<"$files")
actual=$(cd "$work/a" && find . -type f ! -name .generated | sed 's|^\./||' | sort)
[ "$expected" = "$actual" ] || fail "file list differs: $(diff <(echo "$expected") <(echo "$actual") | tr '\n' ' ')"

# Pictures: baseline JPEG, power-of-two sides, RGB rows a multiple of 4 bytes.
for p in "${pictures[@]}"; do
  read -r format w h colours < <(identify -format '%m %w %h %[colorspace]\n' "$work/a/$p") || fail "$p does not read"
  [ "$format" = JPEG ] || fail "$p is $format"
  [ "$colours" = sRGB ] || fail "$p is $colours, not RGB"
  for side in "$w" "$h"; do
    [ $((side & (side - 1))) -eq 0 ] && [ "$side" -ge 64 ] || fail "$p is ${w}x$h, not a power of two"
  done
  [ $((w * 3 % 4)) -eq 0 ] || fail "$p rows are not a multiple of 4 bytes"
done

# Scenes: one mesh each, with faces, as assimp sees them.
for s in "${scenes[@]}"; do
  info=$(assimp info "$work/a/$s" 2>&1) || fail "assimp cannot read $s: $info"
  meshes=$(sed -n 's/^Meshes: *\([0-9]*\)$/\1/p' <<<"$info")
  faces=$(sed -n 's/^Faces: *\([0-9]*\)$/\1/p' <<<"$info")
  [ "$meshes" = 1 ] || fail "$s has $meshes meshes"
  [ "${faces:-0}" -ge 1000 ] || fail "$s has ${faces:-no} faces"
done

# Camera paths: at least two paths in the text form, counts matching.
for p in "${paths[@]}"; do
  awk 'NR == 1 { n = $1; next } { t[NR] = $0 } END {
         if (n < 2) exit 1
         line = 2
         for (i = 0; i < n; i++) {
           c = t[line] + 0; if (c < 2) exit 1
           line += c + 1
         }
         if (line != NR + 1) exit 1 }' "$work/a/$p" || fail "$p is not a text path file with two paths or more"
done

# Music: 44.1 kHz stereo MP3, long enough for the production's end (the
# last part's start) and not much longer.
read -r codec rate channels < <(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels \
  -of default=noprint_wrappers=1:nokey=1 "$work/a/qv3.mp3" | tr '\n' ' '; echo)
[ "$codec $rate $channels" = "mp3 44100 2" ] || fail "music is $codec $rate Hz $channels channels"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/a/qv3.mp3")
end=$("$gen" --end) || fail "the generator cannot say when the production ends"
awk -v d="$duration" -v e="$end" 'BEGIN { exit !(d >= e && d < e + 7.5) }' || fail "music lasts $duration s, the production $end s"
decoded=$(mpg123 -q -t "$work/a/qv3.mp3" 2>&1) || fail "mpg123 cannot decode the music: $decoded"

# A hit at the start of every part that flashes.
flashes=$("$gen" --flashes) || fail "the generator cannot list the flashing parts"
[ -n "$flashes" ] || fail "no flashing parts"
aubioonset -i "$work/a/qv3.mp3" -O hfc 2>/dev/null >"$work/onsets.txt" || fail "aubioonset failed"
for f in $flashes; do
  awk -v f="$f" '{ d = $1 - f; if (d < 0) d = -d; if (d <= 0.030) found = 1 } END { exit !found }' "$work/onsets.txt" ||
    fail "no onset within 30 ms of the part at $f s"
done

# The same bytes again: the checkout's data/ if make data made it with this
# very generator, it is complete and holds no maker's edit (every file as
# the generator's record has it), otherwise a second run.
if [ -f "$source_dir/data/.stamp" ] && [ "$source_dir/data/.stamp" -nt "$gen" ] &&
  [ "$expected" = "$(cd "$source_dir/data" && find . -type f ! -name .stamp ! -name .generated | sed 's|^\./||' | sort)" ] &&
  [ "$expected" = "$(cut -c67- "$source_dir/data/.generated" | sort)" ] &&
  (cd "$source_dir/data" && sha256sum --status -c .generated); then
  reference="$source_dir/data"
else
  "$gen" "$work/b" || fail "the second run failed"
  reference="$work/b"
fi
diff -r -x .stamp -x .generated "$work/a" "$reference" >/dev/null ||
  fail "two generations differ: $(diff -rq -x .stamp -x .generated "$work/a" "$reference" | head -3)"
echo "ok"
