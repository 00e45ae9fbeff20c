# Starts a real X server with real display modes, for end-to-end scripts
# that need a desktop mode to keep: Xorg on its dummy video driver, on a
# free display, with the desktop at 1920x1080 and 800x600 among the modes.
# Source this file, then:
#
#   xorg_dummy_available   true when Xorg, its dummy driver and xrandr are
#                          installed and we may start Xorg (root)
#   start_xorg_dummy DIR   starts it (config and log in DIR), sets xorg_pid
#                          and exports DISPLAY; fails when no server comes up
#   desktop_mode           the current mode as WIDTHxHEIGHT (xrandr)

xorg_dummy_available() {
  command -v Xorg >/dev/null && command -v xrandr >/dev/null &&
    [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] && [ "$(id -u)" -eq 0 ]
}

start_xorg_dummy() {
  cat >"$1/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "1024x768" "800x600"
    Virtual 1920 1080
  EndSubSection
EndSection
CONF
  Xorg -config "$1/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts -logfile "$1/Xorg.log" \
    -displayfd 3 3>"$1/display" >/dev/null 2>&1 &
  xorg_pid=$!
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
  [ -s "$1/display" ] || { echo "FAIL: Xorg did not start" >&2; tail -n 20 "$1/Xorg.log" >&2; return 1; }
  export DISPLAY=":$(head -n 1 "$1/display")"
}

desktop_mode() {
  xrandr 2>/dev/null | awk '$2 ~ /\*/ { print $1; exit }'
}
