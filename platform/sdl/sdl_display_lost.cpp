// A lost display on X11 (platform/window.h, setDisplayLostHandler). Xlib
// ends the process when the connection breaks, by default without a word,
// and the toolkit of the setup dialog replaces that with its own silent
// ending; the handler installed here says what happened first. Xlib is
// reached through the copy SDL's X11 driver already loaded (SDL's own
// loader takes one more reference to it), so the build needs no X11
// library of its own. Another video driver is left as it is.
#include <SDL2/SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_video.h"
#include "platform/window.h"

namespace platform {

namespace {

void (*displayLost)(const char*) = nullptr;

struct XDisplay;  // Xlib's Display, never looked into
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// Called by Xlib with its display lock held: nothing may draw or call Xlib
// again, and the process must not return into it, so it ends here without
// running exit-time code that might.
int onIoError(XDisplay*) {
    static volatile std::sig_atomic_t entered = 0;
    if (!entered) {
        entered = 1;
        const char* name = std::getenv("DISPLAY");
        name = name && *name ? name : "(unnamed)";
        std::fprintf(stderr, "the connection to the display %s was lost\n", name);
        if (displayLost) displayLost(name);
        std::fflush(nullptr);
    }
    std::_Exit(1);
}

}  // namespace

void setDisplayLostHandler(void (*handler)(const char* display)) { displayLost = handler; }

void watchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return;
    if (auto set = reinterpret_cast<SetIoErrorHandler>(SDL_LoadFunction(x11, "XSetIOErrorHandler"))) set(onIoError);
    SDL_UnloadObject(x11);  // only the reference taken above: SDL's driver keeps it loaded
}

}  // namespace platform
