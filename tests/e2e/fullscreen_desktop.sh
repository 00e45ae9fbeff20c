#!/usr/bin/env bash
# Full screen on a real X server with real modes (Xorg's dummy driver, the
# desktop at 1920x1080): the production runs in 800x600, and Escape, SIGTERM
# and SIGKILL during the run all leave the desktop in its mode. In the
# 1920x1080 mode it is drawn at 4:3 between black bars, full screen and in
# a window. SIGTERM and
# SIGINT while the setup dialog is up quit with status 0 and no run ever
# starts (no "Plinthor" window appears).
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"
. "$source_dir/tests/support/xorg_dummy.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }
xorg_dummy_available || { echo "SKIP: needs root, Xorg with its dummy driver and xrandr (make deps)"; exit 0; }

work=$(mktemp -d)
xorg_pid=""
quillon_pid=""
cleanup() {
  [ -n "$quillon_pid" ] && kill -9 "$quillon_pid" 2>/dev/null || true
  [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null || true
  [ -n "$xorg_pid" ] && wait "$xorg_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/run/log.txt" ] && sed 's/^/log: /' "$work/run/log.txt" >&2; exit 1; }

start_xorg_dummy "$work"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME="$work/config"
desktop=$(desktop_mode)
[ "$desktop" = 1920x1080 ] || fail "the dummy desktop is in '$desktop', not 1920x1080"
index=$("$build/quillon-test-mode-index" 800 600) || fail "the display lists no 800x600 mode"
mkdir -p "$XDG_CONFIG_HOME/Velmora" "$work/run"
ln -s "$source_dir/data" "$work/run/data"
cd "$work/run"
settings="$XDG_CONFIG_HOME/Velmora/Quillon.conf"

# The run's window as "ID WIDTHxHEIGHT", or nothing. (The tree is read whole
# first: awk leaving the pipe early would fail it under pipefail.)
plinthor_window() {
  local tree
  tree=$(xwininfo -root -tree 2>/dev/null) || true
  awk '/ "Plinthor": / { for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { sub(/[+-].*/, "", $i); print $1, $i; exit } }' <<<"$tree"
}

# Starts the production with SIGINT at its default (a background job of a
# script would ignore it), and returns once the setup dialog is up. In the
# 800x600 mode full screen, or in the mode and full screen (1 or 0) given.
start_quillon() {
  printf '# Velmora Quillon settings\nmode=%s\nfullscreen=%s\nend\n' "${1:-$index}" "${2:-1}" >"$settings"
  env --default-signal=INT "$build/quillon" >"$work/out.txt" 2>&1 &
  quillon_pid=$!
  wait_for_setup_dialog 60 >/dev/null || fail "no setup dialog: $(cat "$work/out.txt")"
}

# Starts a run (start_quillon's arguments) and presses Start; returns 3 s
# into the production, past the loading picture, with its window in window.
# label names the run in failures.
run_into_production() {
  local label=$1
  shift
  start_quillon "$@"
  press_start 60 || fail "$label: Start did not close the setup dialog"
  window=""
  for _ in $(seq 600); do
    window=$(plinthor_window)
    [ -n "$window" ] && break
    kill -0 "$quillon_pid" 2>/dev/null || fail "$label: the program ended instead of running: $(cat "$work/out.txt")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "$label: no Plinthor window"
  sleep 3
  window=$(plinthor_window)
}

# Waits for the process and sets status.
finish() {
  status=0
  for _ in $(seq 200); do kill -0 "$quillon_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$quillon_pid" 2>/dev/null || status=$?
  quillon_pid=""
}

# A run in 800x600, ended one way; the desktop keeps its mode throughout.
for ending in escape TERM KILL; do
  run_into_production "$ending"
  [ "$(desktop_mode)" = "$desktop" ] || fail "$ending: the run changed the desktop to $(desktop_mode)"
  [ "${window#* }" = "$desktop" ] || fail "$ending: the full-screen window is '${window#* }'"
  [ "$ending" = escape ] && xwd -root -silent | convert xwd:- "$build/e2e-fullscreen-800x600.png"
  case $ending in
    escape) xdotool mousemove 100 100 key Escape ;;
    *) kill -s "$ending" "$quillon_pid" ;;
  esac
  finish
  case $ending in
    KILL) [ "$status" -eq 137 ] || fail "kill -9 ended it with $status" ;;
    *) [ "$status" -eq 0 ] || fail "$ending ended the run with $status: $(cat "$work/out.txt")" ;;
  esac
  [ "$(desktop_mode)" = "$desktop" ] || fail "after $ending the desktop is in $(desktop_mode)"
  echo "run ended by $ending: desktop still $desktop"
done
# The side bars are black, the picture between them is not.
between_bars() {
  local bars picture
  bars=$(convert "$1" \( -clone 0 -crop 240x1080+0+0 \) \( -clone 0 -crop 240x1080+1680+0 \) -delete 0 \
    -append -colorspace Gray -format '%[fx:maxima]' info:)
  picture=$(convert "$1" -crop 1440x1080+240+0 -colorspace Gray -format '%[fx:mean]' info:)
  awk -v b="$bars" -v p="$picture" 'BEGIN { exit !(b == 0 && p > 0.03) }' ||
    fail "$2 is not shown between black bars (bars max $bars, picture mean $picture)"
}
between_bars "$build/e2e-fullscreen-800x600.png" "the 800x600 picture"

# The 16:9 mode: the production, composed for 4:3, is drawn at 1440x1080,
# the largest 4:3 size the mode holds, never stretched to the mode's shape.
# Full screen it is shown between the same black bars; in a window, the
# window is that size. The settings keep the mode the dialog chose.
wide=$("$build/quillon-test-mode-index" 1920 1080) || fail "the display lists no 1920x1080 mode"
for screen in 1 0; do
  run_into_production 16:9 "$wide" "$screen"
  if [ "$screen" = 1 ]; then
    [ "${window#* }" = "$desktop" ] || fail "16:9: the full-screen window is '${window#* }'"
    xwd -root -silent | convert xwd:- "$build/e2e-fullscreen-1920x1080.png"
  else
    [ "${window#* }" = 1440x1080 ] || fail "16:9: the window is '${window#* }', not 1440x1080"
  fi
  xdotool mousemove 100 100 key Escape
  finish
  [ "$status" -eq 0 ] || fail "16:9: Escape ended the run with $status: $(cat "$work/out.txt")"
  grep -q "^mode=$wide\$" "$settings" || fail "16:9: the settings lost the mode: $(cat "$settings")"
done
between_bars "$build/e2e-fullscreen-1920x1080.png" "the 16:9 mode's picture"
echo "16:9 mode: drawn at 4:3 between black bars, full screen and windowed"

# Quit signals while the dialog is up: status 0, nothing starts, and the
# settings are written as the dialog had them.
for signal in TERM INT; do
  start_quillon
  [ -z "$(plinthor_window)" ] || fail "$signal: a Plinthor window is up with the dialog"
  kill -s "$signal" "$quillon_pid"
  seen=""
  while kill -0 "$quillon_pid" 2>/dev/null; do
    [ -n "$(plinthor_window)" ] && seen=yes
    sleep 0.05
  done
  finish
  [ "$status" -eq 0 ] || fail "SIG$signal in the dialog ended it with $status"
  [ -z "$seen" ] || fail "SIG$signal in the dialog started the production"
  grep -q "^mode=$index\$" "$settings" || fail "SIG$signal in the dialog lost the settings: $(cat "$settings")"
  echo "SIG$signal in the dialog: quit, nothing started"
done
echo "full screen on a real desktop: ok"
