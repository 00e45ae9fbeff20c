# Shell helpers for end-to-end scripts that run build/quillon-studio under
# Xvfb. Source tests/support/setup_dialog.sh first (use_scratch_folder and
# start_xvfb come from there), define fail, then:
#
#   studio_run_folder       $work/run with a data/ of links to the checkout's
#                           files (a file saved there touches nothing in the
#                           checkout), made the working directory; XDG and
#                           SDL settings of the studio's own
#   start_studio ARGS...    starts the studio (its output in $work/out.txt),
#                           sets program_pid and window; fails when no window
#   logged TEXT [N]         waits up to 60 s for the N-th line (1st by
#                           default) of log.txt that matches TEXT
#   end_studio              Escape; fails unless the studio ends with status
#                           0 and no effect failed to load

studio_run_folder() {
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$work/run/data"
  cp -rs "$source_dir/data/." "$work/run/data/"
  cd "$work/run"
}

start_studio() {
  "$build/quillon-studio" "$@" >"$work/out.txt" 2>&1 &
  program_pid=$!
  window=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Plinthor$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "the studio ended instead of running: $(cat "$work/out.txt")"
    sleep 0.1
  done
  fail "no studio window: $(cat "$work/out.txt")"
}

logged() {
  local n=${2:-1} found
  for _ in $(seq 600); do
    found=$(grep -c -- "$1" log.txt 2>/dev/null) || found=0
    [ "$found" -ge "$n" ] && return 0
    sleep 0.1
  done
  fail "log.txt never said '$1' ($n times)"
}

end_studio() {
  # The run's teardown closes the window at once, perhaps before the key's
  # release reaches it: the exit status says whether Escape worked.
  xdotool key --window "$window" Escape 2>/dev/null || true
  local status=0
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "Escape ended the studio with $status: $(cat "$work/out.txt")"
  if grep -q "FX Suxx" "$work/out.txt" || grep -q "init error" log.txt; then
    fail "an effect failed to load: $(cat "$work/out.txt")"
  fi
}
