# Shell helpers for end-to-end scripts that start build/quillon under Xvfb,
# where the setup dialog comes first. Source this file, then:
#
#   press_start [seconds]   waits for the setup dialog, presses Enter (the
#                           Start button has the focus) until the dialog is
#                           gone; fails when it never appears or never goes
#   press_quit [seconds]    the same with a click on the Quit button
#
#   start_xvfb DIR [ARG...] starts an Xvfb on a free display (it tells the
#                           number through DIR/display), with the server
#                           arguments given, sets xvfb_pid and exports
#                           DISPLAY; fails when no server comes up
#   use_scratch_folder      makes the scratch folder $work; at exit, ends the
#                           program in $program_pid and the Xvfb, and removes it
#   enter_run_folder [ARG...]
#                           the start of a script that runs a program on a
#                           screen: use_scratch_folder, start_xvfb (with the
#                           server arguments given), the program's settings
#                           of its own in $XDG_CONFIG_HOME (windowed), no
#                           sound card needed, and the working folder
#                           $work/run, made and entered
#   wait_for_plinthor [OUT] waits up to 60 s for the run's window while the
#                           program in $program_pid lives; calls the script's
#                           fail (with the program's output OUT) otherwise
#   end_with_escape         presses Escape in the run's window once a second,
#                           up to 30 times, until the program in $program_pid
#                           ends; sets status to how it ended
#
# Both need DISPLAY and xdotool. Give quillon its own XDG_CONFIG_HOME so the
# settings of one run do not leak into another's.

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "${@:2}" 3>"$1/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
  [ -s "$1/display" ] || { echo "FAIL: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n 1 "$1/display")"
}

use_scratch_folder() {
  work=$(mktemp -d)
  xvfb_pid=""
  program_pid=""
  trap _end_scratch EXIT
}

enter_run_folder() {
  use_scratch_folder
  start_xvfb "$work" "$@"
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME/Velmora" "$work/run"
  printf '# Velmora Quillon settings\nfullscreen=0\nend\n' >"$XDG_CONFIG_HOME/Velmora/Quillon.conf"
  cd "$work/run"
}

_end_scratch() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

# The run's window (xdotool's search does not see SDL's windows by name).
# The tree is read whole first: grep -q closing the pipe early would fail
# the pipeline under pipefail.
_plinthor_up() { local tree; tree=$(xwininfo -root -tree 2>/dev/null) || true; [[ $tree == *'"Plinthor"'* ]]; }

wait_for_plinthor() {
  for _ in $(seq 600); do
    _plinthor_up && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended instead of running$(_output_of "${1:-}")"
    sleep 0.1
  done
  fail "no Plinthor window after Start$(_output_of "${1:-}")"
}

end_with_escape() {
  for _ in $(seq 30); do
    kill -0 "$program_pid" 2>/dev/null || break
    xdotool mousemove 100 100 key Escape
    sleep 1
  done
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
}

_output_of() { [ -z "$1" ] || printf ': %s' "$(cat "$1")"; }

SETUP_DIALOG_TITLE='^Velmora Setup v0\.1 - moot 02 - Plinthor$'

setup_dialog_window() {
  xdotool search --onlyvisible --name "$SETUP_DIALOG_TITLE" 2>/dev/null | head -n 1
}

# Waits up to $1 seconds (default 60) for the dialog; prints its window id.
wait_for_setup_dialog() {
  local limit=$(( ${1:-60} * 10 )) i=0 id=""
  while [ $i -lt $limit ]; do
    id=$(setup_dialog_window)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1; i=$((i + 1))
  done
  return 1
}

# Acts on the dialog (a function name), again every second, until it closes.
_act_until_closed() {
  local action=$1 limit=$(( ${2:-60} * 10 )) id i=0
  id=$(wait_for_setup_dialog "${2:-60}") || { echo "setup dialog did not appear" >&2; return 1; }
  sleep 0.3  # the dialog takes the keyboard once it is mapped
  while [ $i -lt $limit ]; do
    [ $((i % 10)) -eq 0 ] && "$action" "$id"
    sleep 0.1; i=$((i + 1))
    [ -z "$(setup_dialog_window)" ] && return 0
  done
  echo "setup dialog did not close" >&2
  return 1
}

_press_enter() { xdotool key --clearmodifiers Return; }

_click_quit() {
  # Quit sits at 84,165 dialog units (126,268 pixels) inside the dialog.
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + 176)) $((Y + 279)) click 1
}

press_start() { _act_until_closed _press_enter "${1:-60}"; }
press_quit() { _act_until_closed _click_quit "${1:-60}"; }
