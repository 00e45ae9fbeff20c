#!/usr/bin/env bash
# The makers' tools under Wine. quillon-assets.exe check reads every file
# of the production and finds each well, and names a missing one;
# quillon-studio.exe starts at a part in its window, pauses and jumps (a
# screenshot lands in the Windows build as wine-studio.png), reloads when a
# file under data/ is saved, and Escape ends it with status 0.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; [ -f log.txt ] && sed 's/^/log: /' log.txt >&2; exit 1; }
. "$(dirname "$0")/wine_env.sh"

need_windows quillon-assets.exe quillon-studio.exe
need_production
start_wine
export SDL_AUDIODRIVER=dummy
# Folders of our own holding links to the production's files: a file saved
# or taken away here touches nothing in the checkout.
mkdir -p "$work/run/data"
cp -rs "$source_dir/data/." "$work/run/data/"
cd "$work/run"

win quillon-assets.exe check . >"$work/check.txt" 2>&1 || fail "check failed: $(cat "$work/check.txt")"
count=$(find -L data -type f ! -name '.*' | wc -l)
grep -Eq "^[0-9]+ files: ([0-9]+) ok, 0 missing, 0 broken" "$work/check.txt" ||
  fail "check did not find every file well: $(tail -n 3 "$work/check.txt")"
mv data/text/enjoy.jpg "$work/enjoy.jpg"
status=0
win quillon-assets.exe check . >"$work/check.txt" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "check passed with data/text/enjoy.jpg missing"
grep -Eq "MISSING +\./data/text/enjoy\.jpg" "$work/check.txt" || fail "check did not name the missing file: $(cat "$work/check.txt")"
mv "$work/enjoy.jpg" data/text/enjoy.jpg
echo "quillon-assets.exe check: $count files read"

win quillon-studio.exe --part 13 >"$work/out.txt" 2>&1 &
program_pid=$!
# The studio's window, once it is there to stay: X, Y and WIDTH set.
studio_window() {
  local id
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --name '^Plinthor$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" && { window=$id; return 0; }
    done
    kill -0 "$program_pid" 2>/dev/null || fail "the studio ended instead of running: $(cat "$work/out.txt")"
    sleep 0.1
  done
  fail "no studio window: $(cat "$work/out.txt")"
}

logged() { # waits up to 60 s for a line of log.txt
  for _ in $(seq 600); do
    grep -q "$1" log.txt 2>/dev/null && return 0
    sleep 0.1
  done
  fail "log.txt never said '$1'"
}
logged 'STUDIO> at 39.700 s, part 13'
studio_window
# Paused a second on, past the part's opening flash: one frame shows.
xdotool mousemove $((X + 50)) $((Y + 50)) key space
xdotool key Right
logged 'STUDIO> at 40\.[0-9]* s, part 13'
sleep 1
xwd -id "$window" -silent >"$work/shot.xwd"
convert "$work/shot.xwd" "$windows_build/wine-studio.png"
spread=$(convert "$windows_build/wine-studio.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || fail "the studio's window shows no picture (spread $spread)"
# At data/'s top: Wine 8's watch of a whole tree sees no change in a
# subfolder (Windows' own does).
echo "a maker's note" >data/note.txt
logged 'STUDIO> data/ changed: reloading'

status=0
for _ in $(seq 30); do
  kill -0 "$program_pid" 2>/dev/null || break
  xdotool mousemove $((X + 50)) $((Y + 50)) key Escape 2>/dev/null || true
  sleep 1
done
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "Escape ended the studio with $status: $(cat "$work/out.txt")"
echo "quillon-studio.exe under Wine: ok"
