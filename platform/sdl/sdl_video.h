// Shared by the SDL parts of the platform layer.
#pragma once

namespace platform {

// Starts SDL's video (and event) subsystem once; false when no video driver
// can be opened.
bool ensureVideo();

// True when DISPLAY or WAYLAND_DISPLAY names a display to open; always on
// Windows.
bool namesADisplay();

// True under SDL's offscreen driver: windows exist but no one sees them. On
// Windows, where SDL has none, the system's windows stand in, never shown,
// each drawing into a frame of its own of the window's size.
bool isHeadless();

// Puts the display-lost handler (setDisplayLostHandler) in place for SDL's
// display connection; run after a window is made, so it comes after
// whatever the libraries installed.
void watchDisplayConnection();

}  // namespace platform
