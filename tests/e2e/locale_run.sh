#!/usr/bin/env bash
# The production under Xvfb in the locales of continental Europe, whose
# decimal comma the setup dialog's toolkit puts the whole process in: in
# German it plays as it does in C, with a clean log (no path broken off, no
# effect failed); in French, when the X server ends under it, the run ends
# with status 1 and says why, on stderr and in the log. The locales are made
# here with localedef.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"

[ -f "$source_dir/data/qv3.mp3" ] || { echo "SKIP: no data/ (make data)"; exit 0; }

use_scratch_folder
fail() { echo "FAIL: $*" >&2; [ -f "$work/run/log.txt" ] && sed 's/^/log: /' "$work/run/log.txt" >&2; exit 1; }

mkdir -p "$work/locales"
for name in de_DE fr_FR; do
  localedef -i "$name" -f UTF-8 "$work/locales/$name.UTF-8" >/dev/null 2>&1 ||
    fail "localedef cannot make $name.UTF-8 (tools/install-deps.sh installs locales)"
done
export LOCPATH="$work/locales"
unset LC_ALL LC_NUMERIC LC_CTYPE LANGUAGE SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME/Velmora" "$work/run"
printf '# Velmora Quillon settings\nfullscreen=0\nend\n' >"$XDG_CONFIG_HOME/Velmora/Quillon.conf"
ln -s "$source_dir/data" "$work/run/data"
cd "$work/run"

# Starts the player in locale $1 and waits for its window.
play_in() {
  rm -f log.txt
  LANG=$1 "$build/quillon" >"$work/out.txt" 2>&1 &
  program_pid=$!
  press_start 60 || fail "Start did not close the setup dialog in $1"
  wait_for_plinthor "$work/out.txt"
  ! grep -q "Locale not supported" "$work/out.txt" || fail "$1 was not in effect: $(cat "$work/out.txt")"
}

start_xvfb "$work"
play_in de_DE.UTF-8
sleep 3  # every file and parameter string is read before the window shows; a few frames more
end_with_escape
[ "$status" -eq 0 ] || fail "Escape ended the German run with $status: $(cat "$work/out.txt")"
if [ -f log.txt ] && grep -Eq 'data/|init error|unregistered' log.txt; then
  fail "the German run's log is not clean"
fi
grep -q "FX Suxx" "$work/out.txt" && fail "an effect failed in German: $(cat "$work/out.txt")"

play_in fr_FR.UTF-8
sleep 2
kill "$xvfb_pid"
xvfb_pid=""
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 1 ] || fail "the lost display ended the run with $status: $(cat "$work/out.txt")"
grep -q "the connection to the display :[0-9]* was lost" "$work/out.txt" ||
  fail "stderr does not say the display was lost: $(cat "$work/out.txt")"
grep -q "the connection to the display :[0-9]* was lost: the run ends" log.txt ||
  fail "the log does not say the display was lost"
echo "the production in German and French: ok"
