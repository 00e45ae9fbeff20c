#include "platform/sdl/sdl_video.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

#ifdef _WIN32
namespace {
// Asked for SDL's offscreen (or dummy) video, which SDL lacks on Windows.
bool hiddenWindows = false;
}  // namespace
#endif

bool ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
#ifdef _WIN32
    // Windows always has its display. SDL's offscreen video (the capture,
    // the tests) is the system's own there, with windows never shown, each
    // drawing into a frame of its own (platform/sdl/sdl_window.cpp).
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && (std::strcmp(asked, "offscreen") == 0 || std::strcmp(asked, "dummy") == 0)) {
        hiddenWindows = true;
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "windows", SDL_HINT_OVERRIDE);
    }
    // SDL would take the thread's messages itself, the setup dialog's with
    // them, past the dialog's keyboard handling: platform/win32/ takes them.
    SDL_SetHint(SDL_HINT_WINDOWS_ENABLE_MESSAGELOOP, "0");
#else
    // With no display named and no driver chosen there is nothing to open;
    // trying would only leave the window systems' complaints on the terminal.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("SDL_VIDEODRIVER")) {
        if (!namesADisplay()) return false;
        if (!wayland || !*wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // no Wayland to try
    }
#endif
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Quit signals are the program's own business (catchQuitSignals): SDL
    // would turn them into a quit event that reads like the dialog's Start.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

bool namesADisplay() {
#ifdef _WIN32
    return true;
#else
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
#endif
}

bool isHeadless() {
    if (!ensureVideo()) return true;
#ifdef _WIN32
    return hiddenWindows;
#else
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
#endif
}

}  // namespace platform
