#!/usr/bin/env bash
# The Debian package, installed the way a viewer gets it: built by CPack from
# this build, judged by lintian (no error), unpacked into a scratch root,
# its menu entry validated, and its player started from another folder with
# a fresh home under Xvfb: the setup dialog, Start, a few seconds of the
# production with no load error, Escape, status 0, and the log in the
# user's state folder, nothing left in the folder it was started from.
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
source_dir=${QUILLON_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/support/setup_dialog.sh"

use_scratch_folder

fail() { echo "FAIL: $*" >&2; exit 1; }

# The package, from the existing build (its fresh ./data is reused).
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.txt" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.txt")"
deb=$(ls "$work"/pkg/quillon_*.deb)
lintian --fail-on error --suppress-tags arch-dep-package-has-big-usr-share "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.txt")"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/quillon.desktop" || fail "the menu entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/quillon.desktop")
exe=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/quillon.desktop")
[ -x "$root/usr/bin/$exe" ] || fail "the menu entry runs $exe, which the package lacks"
# Every program comes with its manual page, and the studio runs from the package.
for program in quillon quillon-studio quillon-capture quillon-assets quillon-datagen; do
  [ -x "$root/usr/bin/$program" ] || fail "the package lacks $program"
  [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "the package lacks the manual page of $program"
done
"$root/usr/bin/quillon-studio" --help | grep -q "^usage: quillon-studio" || fail "quillon-studio --help does not run"
for size in 16 32 48 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}px icon $icon.png"
done

# The unpacked player, started with a fresh home from a folder whose data/
# is not the production's (a home folder's own, say).
start_xvfb "$work"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY XDG_STATE_HOME XDG_CONFIG_HOME
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export HOME="$work/home"
mkdir -p "$HOME/.config/Velmora" "$work/elsewhere/data"
printf '# Velmora Quillon settings\nfullscreen=0\nend\n' >"$HOME/.config/Velmora/Quillon.conf"
log="$HOME/.local/state/quillon/log.txt"
cd "$work/elsewhere"
fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && sed 's/^/log: /' "$log" >&2; exit 1; }

"$root/usr/bin/quillon" >"$work/out.txt" 2>&1 &
program_pid=$!
press_start 60 || fail "Start did not close the setup dialog"
wait_for_plinthor "$work/out.txt"
sleep 4
kill -0 "$program_pid" 2>/dev/null || fail "the production ended early: $(cat "$work/out.txt")"
# Pictures on the screen, not black: the installed data are played.
xwd -root -silent >"$work/shot.xwd"
convert "$work/shot.xwd" "$build/e2e-package.png"
mean=$(convert "$build/e2e-package.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.03) }' || fail "the screen is black (mean $mean)"
end_with_escape
[ "$status" -eq 0 ] || fail "Escape ended the production with $status: $(cat "$work/out.txt")"

grep -q "^playing the production installed in $root/usr/share/quillon"$'\r'"\$" "$log" ||
  fail "the log in $log does not say which production it played"
if grep -q "init error" "$log" || grep -q "FX Suxx\|Exit Error" "$work/out.txt"; then
  fail "the production did not load whole: $(cat "$work/out.txt")"
fi
left=$(cd "$work/elsewhere" && find . -mindepth 1)
[ "$left" = "./data" ] || fail "files left where it was started: $left"
echo "the package, unpacked and played from elsewhere: ok"
