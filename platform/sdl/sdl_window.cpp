// platform/window.h on SDL2.
#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "platform/dialog_view.h"
#include "platform/opengl.h"
#include "platform/quit_signals.h"
#include "platform/window.h"
#include "platform/sdl/sdl_scaled_frame.h"
#include "platform/sdl/sdl_video.h"
#ifdef _WIN32
#include "platform/win32/win32_messages.h"
#endif

namespace platform {

struct Window {
    SDL_Window* sdl = nullptr;
    WindowProcedure procedure = nullptr;
    std::string title;
    int width = 0, height = 0;  // drawable size asked for
    uint32_t flags = 0;
    int colorBits = 0, depthBits = 0;  // the GL attributes it was made with
    ScaledFrame frame;  // full screen: the picture at the mode's size
    bool unseen = false;  // never shown: draws into its frame alone (Windows offscreen)
    bool headless = false;  // no screen takes its frames (an offscreen driver)
};

struct GlContext {
    SDL_GLContext sdl = nullptr;
};

namespace {

std::map<std::string, WindowProcedure> windowClasses;
std::deque<Message> queue;
uint32_t errorCode = 0;

// Escape in a message box, or a quit signal or Escape while one was up:
// the program is asked to quit (takeMessage hands out QuitRequest).
bool quitAsked = false;
bool boxesOnTerminal = false;

// GL attributes used for every new window until a pixel format asks for others.
int defaultColorBits = 32, defaultDepthBits = 16;

void fail(ErrorNumber code) { errorCode = code; }

std::string problem;  // displayProblem's line for the last failure, if it made one

// "the display :0", the display asked for, for the words of a failure.
std::string theDisplay() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    const char* name = x && *x ? x : wayland && *wayland ? wayland : nullptr;
    return name ? std::string("the display ") + name : std::string("the display");
}

void noteProblem(const std::string& what) {
    const char* why = SDL_GetError();
    problem = what + (why && *why ? std::string(": ") + why : std::string());
}

void setGlAttributes(int colorBits, int depthBits) {
    int channel = colorBits <= 16 ? 5 : 8;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colorBits <= 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

SDL_Window* makeSdlWindow(Window& w, int colorBits, int depthBits) {
    setGlAttributes(colorBits, depthBits);
    SDL_Window* sdl = SDL_CreateWindow(w.title.c_str(), 0, 0, w.width, w.height, w.flags);
    if (sdl) {
        w.colorBits = colorBits;
        w.depthBits = depthBits;
        SDL_SetWindowData(sdl, "platform", &w);
    }
    return sdl;
}

Window* windowOf(uint32_t sdlWindowId) {
    SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
    return sdl ? static_cast<Window*>(SDL_GetWindowData(sdl, "platform")) : nullptr;
}

Key keyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_TAB: return Key::Tab;
        case SDLK_SPACE: return Key::Space;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_HOME: return Key::Home;
        case SDLK_l: return Key::L;
        case SDLK_r: return Key::R;
        default: return Key::Unknown;
    }
}

// Turns SDL's pending events into messages at the back of the queue.
void collectEvents() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
#ifdef _WIN32
    // SDL's own loop is off (ensureVideo): the thread's messages go through
    // the one loop that lets the setup dialog handle its keys.
    pumpThreadMessages();
#endif
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Message m;
        switch (event.type) {
            case SDL_QUIT:
                m.kind = MessageKind::Quit;
                break;
            case SDL_KEYDOWN:
                m.window = windowOf(event.key.windowID);
                m.kind = MessageKind::KeyDown;
                m.key = keyOf(event.key.keysym.sym);
                m.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
                m.repeat = event.key.repeat != 0;
                if (!m.window) continue;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event != SDL_WINDOWEVENT_CLOSE) continue;
                m.window = windowOf(event.window.windowID);
                m.kind = MessageKind::Close;
                if (!m.window) continue;
                break;
            default:
                continue;
        }
        queue.push_back(m);
    }
}

}  // namespace

bool registerWindowClass(const char* className, WindowProcedure procedure) {
    if (!className || !procedure) {
        fail(kErrorBadParameter);
        return false;
    }
    if (!windowClasses.emplace(className, procedure).second) {
        fail(kErrorClassExists);
        return false;
    }
    return true;
}

void unregisterWindowClass(const char* className) {
    if (className) windowClasses.erase(className);
}

Window* createWindow(const char* className, const char* title, int width, int height, WindowStyle style) {
    auto cls = className ? windowClasses.find(className) : windowClasses.end();
    if (cls == windowClasses.end()) {
        fail(kErrorNoSuchClass);
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        fail(kErrorBadParameter);
        return nullptr;
    }
    if (!ensureVideo()) {
        fail(kErrorFailed);
        problem.clear();  // displayProblem tells which display
        if (namesADisplay()) noteProblem(theDisplay() + " cannot be opened");
        return nullptr;
    }
    auto* w = new Window;
    w->procedure = cls->second;
    w->title = title ? title : "";
    w->width = width;
    w->height = height;
    w->flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (style == WindowStyle::Popup ? SDL_WINDOW_BORDERLESS : 0);
#ifdef _WIN32
    // Offscreen on Windows (isHeadless): a window never shown, whose
    // picture is a frame of its own of the size asked for.
    w->unseen = isHeadless();
    if (w->unseen) w->flags = (w->flags & ~SDL_WINDOW_SHOWN) | SDL_WINDOW_HIDDEN;
#endif
    w->headless = isHeadless();
    w->sdl = makeSdlWindow(*w, defaultColorBits, defaultDepthBits);
    if (!w->sdl) {
        fail(kErrorFailed);
        noteProblem(theDisplay() + " offers no OpenGL window");
        delete w;
        return nullptr;
    }
    watchDisplayConnection();
    // The size asked for is the outer size: the border takes its share.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (style == WindowStyle::Overlapped && SDL_GetWindowBordersSize(w->sdl, &top, &left, &bottom, &right) == 0 &&
        (top | left | bottom | right) != 0 && width > left + right && height > top + bottom)
        SDL_SetWindowSize(w->sdl, width - left - right, height - top - bottom);
    return w;
}

void destroyWindow(Window* window) {
    if (!window) return;
    for (auto it = queue.begin(); it != queue.end();)
        it = it->window == window ? queue.erase(it) : it + 1;
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    delete window;
}

void windowSize(Window* window, int& width, int& height) {
    width = height = 0;
    if (window && window->frame.exists()) {
        width = window->frame.width();
        height = window->frame.height();
    } else if (window && window->sdl) {
        SDL_GL_GetDrawableSize(window->sdl, &width, &height);
    }
}

void windowPixels(Window* window, int& width, int& height) {
    width = height = 0;
    if (window && window->sdl) SDL_GL_GetDrawableSize(window->sdl, &width, &height);
}

bool setPictureSize(Window* window, int width, int height) {
    if (!window || !window->sdl) return false;
    if (width <= 0 || height <= 0) {
        window->frame.destroy();
        return true;
    }
    if (window->frame.exists() && window->frame.width() == width && window->frame.height() == height) return true;
    window->frame.destroy();
    return window->frame.create(width, height, window->depthBits);
}

void setWindowResizable(Window* window, bool resizable) {
    if (window && window->sdl) SDL_SetWindowResizable(window->sdl, resizable ? SDL_TRUE : SDL_FALSE);
}

uint32_t lastErrorCode() { return errorCode; }

const char* displayProblem() {
    if (problem.empty())
        problem = namesADisplay() ? theDisplay() + " cannot be opened"
                                  : std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return problem.c_str();
}

bool takeMessage(Message& message, Window* filter) {
    if (quitSignalled() || quitAsked) {
        message = Message{};
        message.kind = MessageKind::QuitRequest;
        return true;
    }
    collectEvents();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->kind == MessageKind::Quit || !filter || it->window == filter) {
            message = *it;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

void dispatchMessage(const Message& message) {
    Window* w = message.window;
    if (!w) return;
    if (w->procedure && w->procedure(w, message)) return;
    if (message.kind == MessageKind::Close) postQuitMessage(0);
}

void postMessage(const Message& message) { queue.push_back(message); }

void postQuitMessage(int32_t exitCode) {
    Message m;
    m.kind = MessageKind::Quit;
    m.code = exitCode;
    queue.push_back(m);
}

Drawable* windowDrawable(Window* window) {
    return window && window->sdl ? reinterpret_cast<Drawable*>(window) : nullptr;
}

bool setPixelFormat(Drawable* drawable, int colorBits, int depthBits) {
    auto* w = reinterpret_cast<Window*>(drawable);
    if (!w || !w->sdl) return false;
    defaultColorBits = colorBits;
    defaultDepthBits = depthBits;
    if (w->colorBits == colorBits && w->depthBits == depthBits) return true;
    // SDL fixes a window's GL visual when it creates it: make it anew with
    // the format asked for, or keep the old one as the closest match.
    SDL_Window* fresh = makeSdlWindow(*w, colorBits, depthBits);
    if (!fresh) return true;
    SDL_DestroyWindow(w->sdl);
    w->sdl = fresh;
    return true;
}

GlContext* createGlContext(Drawable* drawable) {
    auto* w = reinterpret_cast<Window*>(drawable);
    if (!w || !w->sdl) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext sdl = SDL_GL_CreateContext(w->sdl);
    if (!sdl) {
        fail(kErrorNoContext);
        noteProblem(theDisplay() + " offers no OpenGL context");
        return nullptr;
    }
    return new GlContext{sdl};
}

bool makeCurrent(Drawable* drawable, GlContext* context) {
    auto* w = reinterpret_cast<Window*>(drawable);
    if (!w || !context) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (SDL_GL_MakeCurrent(w->sdl, context->sdl) != 0) {
        fail(kErrorCannotMakeCurrent);
        return false;
    }
    if (w->unseen && !w->frame.exists() && !w->frame.create(w->width, w->height, w->depthBits)) {
        fail(kErrorCannotMakeCurrent);
        return false;
    }
    w->frame.bind();
    return true;
}

void deleteGlContext(GlContext* context) {
    if (!context) return;
    SDL_GL_DeleteContext(context->sdl);
    delete context;
}

void swapBuffers(Drawable* drawable) {
    auto* w = reinterpret_cast<Window*>(drawable);
    if (!w || !w->sdl) return;
    // A screen takes a frame only once it is drawn, which paces the program
    // to its rasterizer. Without one nothing waits, and a software
    // rasterizer slower than the frame loop queues frames without bound (a
    // studio at 1920x1080 on a busy machine took minutes to end): wait here.
    if (w->headless) glFinish();
    if (w->unseen) return;  // nobody sees it: the frame holds the picture
    if (w->frame.exists()) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(w->sdl, &width, &height);
        w->frame.present(width, height);
    }
    SDL_GL_SwapWindow(w->sdl);
    w->frame.bind();
}

void setSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

bool enumDisplayMode(int index, DisplayMode& mode) {
    if (index < 0 || !ensureVideo()) return false;
    if (isHeadless()) {
        if (index > 0) return false;
        mode = {800, 600, 32, 60};
        return true;
    }
    SDL_DisplayMode m;
    if (index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &m) != 0) return false;
    int bytes = SDL_BYTESPERPIXEL(m.format);
    mode.width = m.w;
    mode.height = m.h;
    mode.bitsPerPixel = bytes == 4 ? 32 : bytes == 2 ? 16 : SDL_BITSPERPIXEL(m.format);
    mode.frequency = m.refresh_rate;
    return true;
}

// No mode is ever set: the window covers the desktop as it is, and the
// picture, drawn at the size asked for, is scaled onto it (ScaledFrame). A
// process that ends any way at all, SIGKILL included, leaves the display
// as the user had it. The mode must be one the display lists.
bool changeDisplayMode(Window* window, const DisplayMode& mode, int pictureWidth, int pictureHeight) {
    if (!window || !window->sdl || mode.width <= 0 || mode.height <= 0) return false;
    if (pictureWidth <= 0 || pictureHeight <= 0 || pictureWidth > mode.width || pictureHeight > mode.height)
        return false;
    bool listed = false;
    DisplayMode m;
    for (int i = 0; !listed && enumDisplayMode(i, m); ++i)
        listed = m.width == mode.width && m.height == mode.height;
    if (!listed) return false;
    // The window covers the display itself first: a window manager then
    // makes it full screen on request, and without one it already is.
    int display = SDL_GetWindowDisplayIndex(window->sdl);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return false;
    SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
    SDL_SetWindowSize(window->sdl, bounds.w, bounds.h);
    if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    if (!window->frame.create(pictureWidth, pictureHeight, window->depthBits)) {
        SDL_SetWindowFullscreen(window->sdl, 0);
        return false;
    }
    return true;
}

void restoreDisplayMode(Window* window) {
    if (!window || !window->sdl) return;
    window->frame.destroy();
    if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window->sdl, 0);
}

void hideCursor() {
    if (ensureVideo()) SDL_ShowCursor(SDL_DISABLE);
}

namespace {

// While a box is up: a quit signal, or Escape pressed or a close asked for
// in the program's own windows (left queued for the program to act on).
bool boxInterrupted() {
    if (quitSignalled()) return true;
    collectEvents();
    for (const Message& m : queue)
        if (m.kind == MessageKind::Quit || m.kind == MessageKind::Close ||
            (m.kind == MessageKind::KeyDown && m.key == Key::Escape))
            return true;
    return false;
}

}  // namespace

void showBoxesOnTerminal() { boxesOnTerminal = true; }

bool messageBox(const char* text, const char* caption) {
    int savedErrno = errno;
    const char* title = caption ? caption : "Error";
    BoxEnd end = BoxEnd::NotShown;
    if (!boxesOnTerminal && !quitSignalled() && !quitAsked && !isHeadless())
        end = showDrawnBox(text, title, boxInterrupted);
    if (end == BoxEnd::Escaped || end == BoxEnd::Interrupted) quitAsked = true;
    // Where no box can be shown, the terminal still tells.
    if (end == BoxEnd::NotShown) std::fprintf(stderr, "%s: %s\n", title, text ? text : "");
    errno = savedErrno;
    return end != BoxEnd::NotShown;
}

double monotonicSeconds() {
    static const uint64_t start = SDL_GetPerformanceCounter();
    return double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
}

}  // namespace platform
