#!/usr/bin/env bash
# quillon.exe under Wine, as a Windows user starts it from the folder that
# holds data/: the setup dialog appears (a screenshot of it lands in the
# Windows build as wine-setup-dialog.png), Start opens the production's
# window (wine-show.png), Escape ends it with status 0, nothing is logged
# away from data/'s folder, and the dialog's choices are in the user's
# registry. A
# choice changed there is what the next start plays with. Without the music
# the player shows the box it shows on Linux ("Exit Error", "File not
# found") and ends with status 1, its log in the user's local application
# data folder, as nothing beside it holds the production. (With no window
# manager on the X server, that box stays under the production's window:
# it is found by its title.)
set -euo pipefail
fail() { echo "FAIL: $*" >&2; [ -f "${log:-}" ] && sed 's/^/log: /' "$log" >&2; exit 1; }
. "$(dirname "$0")/wine_env.sh"

need_windows quillon.exe
need_production
start_wine
run_folder
export SDL_AUDIODRIVER=dummy  # no sound card needed
key='HKCU\Software\Velmora\Quillon'
shots=$windows_build

# Keys go to the window under the pointer (there is no window manager).
press_in() { # WINDOW KEY (a window already gone is let be)
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 0
  xdotool mousemove $((X + 20)) $((Y + 20)) key --clearmodifiers "$2"
}
_enter_in_dialog() { press_in "$1" Return; }

screenshot() { # NAME: the screen, and fails when it is black
  xwd -root -silent >"$work/shot.xwd"
  convert "$work/shot.xwd" "$shots/$1"
  local mean
  mean=$(convert "$shots/$1" -colorspace Gray -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.03) }' || fail "$1 is black (mean $mean)"
}

# Starts the player, presses Start, waits for the production's window.
start_show() { # OUTPUT
  win quillon.exe >"$1" 2>&1 &
  program_pid=$!
  wait_for_setup_dialog 120 >/dev/null || fail "no setup dialog$(_output_of "$1")"
  sleep 1
  [ -n "${dialog_shot:-}" ] && { screenshot "$dialog_shot"; dialog_shot=""; }
  _act_until_closed _enter_in_dialog 60 || fail "Start did not close the setup dialog"
  wait_for_plinthor "$1"
}

end_with_escape() { # OUTPUT
  for _ in $(seq 30); do
    kill -0 "$program_pid" 2>/dev/null || break
    xdotool mousemove 100 100 key Escape
    sleep 1
  done
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "Escape ended the production with $status$(_output_of "$1")"
}

plinthor_width() {
  xwininfo -root -tree | awk '/"Plinthor"/ { split($(NF-1), g, "[x+]"); print g[1]; exit }'
}

# The first start: the dialog, the show, Escape.
log=$work/run/log.txt
dialog_shot=wine-setup-dialog.png
start_show "$work/out1.txt"
sleep 3
screenshot wine-show.png
[ "$(plinthor_width)" -eq 1024 ] || fail "full screen, the window is $(plinthor_width) wide, not the screen's 1024"
end_with_escape "$work/out1.txt"
state_log() { find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/quillon/log.txt' | head -n 1; }
[ -z "$(state_log)" ] || fail "with data/ in its folder the player logged to $(state_log)"

"$wine64" reg query "$key" >"$work/reg.txt" 2>&1 || fail "no $key: $(cat "$work/reg.txt")"
for name in driver_sel setup_tab_select mode zbuffer_bits texture_bits fullscreen disable_vsync; do
  grep -Eq "^ +$name +REG_DWORD +0x[0-9a-f]+" "$work/reg.txt" || fail "the registry lacks $name: $(cat "$work/reg.txt")"
done

# Choices made in the registry are the next start's: the second mode of
# the list (the first is the screen's own, 1024x768), in a window, which is
# that mode's size, less than the screen.
for choice in mode=1 fullscreen=0; do
  "$wine64" reg add "$key" /v "${choice%=*}" /t REG_DWORD /d "${choice#*=}" /f >/dev/null 2>&1 || fail "reg add $choice failed"
done
start_show "$work/out2.txt"
width=$(plinthor_width)
[ "$width" -lt 1024 ] || fail "mode=1 and fullscreen=0 in the registry, yet the window is $width wide"
end_with_escape "$work/out2.txt"
"$wine64" reg query "$key" /v fullscreen 2>&1 | grep -Eq 'REG_DWORD +0x0' || fail "fullscreen is no longer 0"

# Without the music: everything but data/qv3.mp3, in a folder of its own.
mkdir -p "$work/nomusic/data"
for f in "$source_dir"/data/*; do [ "$(basename "$f")" = qv3.mp3 ] || ln -s "$f" "$work/nomusic/data/"; done
cd "$work/nomusic"
win quillon.exe >"$work/out3.txt" 2>&1 &
program_pid=$!
wait_for_setup_dialog 120 >/dev/null || fail "no setup dialog$(_output_of "$work/out3.txt")"
sleep 1
_act_until_closed _enter_in_dialog 60 || fail "Start did not close the setup dialog"
box=""
for _ in $(seq 300); do
  box=$(xdotool search --onlyvisible --name '^Exit Error$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the player ended without its box$(_output_of "$work/out3.txt")"
  sleep 0.1
done
[ -n "$box" ] || fail "no Exit Error box"
for _ in $(seq 20); do
  kill -0 "$program_pid" 2>/dev/null || break
  press_in "$box" Return
  sleep 1
done
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 1 ] || fail "without its music the player ended with $status, not 1"
[ ! -e log.txt ] || fail "a log.txt was written where there is no production"
log=$(state_log)
[ -n "$log" ] || fail "no log.txt in the local application data folder"
grep -q 'File not found' "$log" || fail "the log does not say File not found"
echo "quillon.exe under Wine: ok"
