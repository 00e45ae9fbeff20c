// Windows, the message queue, OpenGL contexts and the display.
//
// The portable code's whole view of the window system. Windows belong to
// named window classes, each registered with a window procedure; messages
// (key presses, close requests, the quit message, messages posted by the
// program itself) wait in one queue and are taken one at a time without
// blocking, then dispatched to the procedure of the window they address.
//
// Implemented on SDL2 in platform/sdl/. With SDL's offscreen video driver
// (SDL_VIDEODRIVER=offscreen) windows are invisible but carry a real Mesa
// OpenGL context, which is how the tests run without a screen.
// Main thread only.
#pragma once
#include <cstdint>

namespace platform {

struct Window;    // a top-level window
struct Drawable;  // what a window's OpenGL context draws into
struct GlContext;

enum class Key : int32_t { Unknown = 0, Escape, Enter, Tab, Space, Left, Right, Up, Down, PageUp, PageDown, Home, L, R };

enum class MessageKind : int32_t {
    Quit,     // ends a message loop; posted by postQuitMessage or a close request
    KeyDown,  // key holds the key
    Close,    // the user asked to close the window
    User,     // posted by the program; code holds its own meaning
    QuitRequest,  // a quit signal arrived: the program should end as if told to
};

struct Message {
    Window* window = nullptr;  // null for the quit message
    MessageKind kind = MessageKind::User;
    Key key = Key::Unknown;
    bool shift = false;   // KeyDown: a Shift key was held
    bool repeat = false;  // KeyDown: the key's auto-repeat, not a new press
    int32_t code = 0;  // exit code of Quit, or the program's own code
};

// Returns true when it handled the message; unhandled messages get the
// default handling (a close request becomes the quit message).
using WindowProcedure = bool (*)(Window* window, const Message& message);

enum class WindowStyle { Overlapped, Popup };  // caption and border / none

// Window classes. Registering a registered name fails; unregister first.
bool registerWindowClass(const char* className, WindowProcedure procedure);
void unregisterWindowClass(const char* className);

// A window of the given outer size at the screen origin, shown at once, that
// keeps the procedure its class had at creation. Null on failure.
Window* createWindow(const char* className, const char* title, int width, int height, WindowStyle style);
void destroyWindow(Window* window);
void windowSize(Window* window, int& width, int& height);  // picture size in pixels
// The window's own size in pixels, whatever size its picture is drawn at.
void windowPixels(Window* window, int& width, int& height);
// From now on the window's picture is drawn at width x height (windowSize
// reports it) and shown in the window scaled, with its aspect kept and
// black bars around, as full screen shows it; 0 x 0 draws straight into the
// window again. On the window's current context. False when the context
// cannot draw into a picture of its own (the window is drawn into then).
bool setPictureSize(Window* window, int width, int height);
// Lets the user resize the window by its border (windowSize follows).
void setWindowResizable(Window* window, bool resizable);

// The numbers this layer reports for a failed call (lastErrorCode, and
// dialogErrorCode of platform/dialog.h); the log shows them as they are.
enum ErrorNumber : uint32_t {
    kErrorFailed = 1,               // no video, or the window could not be made
    kErrorBadParameter = 87,        // no class name or procedure, or a size that is not positive
    kErrorNoParentWindow = 1400,    // a child dialog without its parent
    kErrorNoSuchClass = 1407,       // a window of a class never registered
    kErrorClassExists = 1410,       // a class registered twice
    kErrorNoDisplay = 1412,         // no display to show a dialog on
    kErrorNoSuchTemplate = 1812,    // a dialog template number the program lacks
    kErrorNoContext = 2000,         // the OpenGL context could not be made
    kErrorCannotMakeCurrent = 2004, // the context could not be made current
};

// The number of the last failed call of this layer.
uint32_t lastErrorCode();

// In one line, what is missing when a window, a dialog or an OpenGL context
// could not be made: the display ("no display: ...", "the display :0
// cannot be opened: ...") or OpenGL on it ("the display offers no OpenGL:
// ..."), with the window system's own words where it has some.
const char* displayProblem();

// Takes at most one pending message: one addressed to filter, or to any
// window when filter is null. The quit message is always taken, whatever the
// filter. Once a quit signal has arrived (platform/quit_signals.h), or
// Escape in a message box asked to quit (below), it hands out QuitRequest,
// first and on every call, whatever the filter, so no loop can miss it.
// Never waits. Returns false when nothing was pending.
bool takeMessage(Message& message, Window* filter);
void dispatchMessage(const Message& message);
void postMessage(const Message& message);
void postQuitMessage(int32_t exitCode);

// When the connection to the display breaks under a window (its X server
// ended), stderr says so, handler (when set) is called once with the
// display's name, and the process ends at once with status 1: nothing can
// be shown any more, and the display's library allows no way back.
void setDisplayLostHandler(void (*handler)(const char* display));

// OpenGL. A pixel format asks for colour and depth bits, double buffered.
Drawable* windowDrawable(Window* window);
bool setPixelFormat(Drawable* drawable, int colorBits, int depthBits);
GlContext* createGlContext(Drawable* drawable);
bool makeCurrent(Drawable* drawable, GlContext* context);  // nulls unbind
void deleteGlContext(GlContext* context);
void swapBuffers(Drawable* drawable);
void setSwapInterval(int interval);  // 0 for no wait on the retrace

// The display. bitsPerPixel is 32 for modes whose pixels take four bytes,
// 16 for two, as the system's enumeration reports them.
struct DisplayMode {
    int32_t width = 0, height = 0, bitsPerPixel = 0, frequency = 0;
};
// Enumerates the primary display's modes; false past the last one. Without
// a real display (the offscreen driver) one 800x600 32-bit 60 Hz mode.
bool enumDisplayMode(int index, DisplayMode& mode);
// Makes the window full screen showing that mode, on the current context of
// its drawable: the display keeps its desktop mode, and the picture, drawn
// at pictureWidth x pictureHeight (the mode's size or less: windowSize then
// reports it), is scaled up to the whole screen with its aspect kept and
// black bars around. False when refused (a mode the display does not list,
// or a context that cannot do it).
bool changeDisplayMode(Window* window, const DisplayMode& mode, int pictureWidth, int pictureHeight);
// Ends the full screen of changeDisplayMode (its context still current).
void restoreDisplayMode(Window* window);

void hideCursor();

// A modal box with one OK button; waits until it is dismissed. A quit
// signal while it is up, or Escape pressed in it or in the program's
// windows, closes it and counts as a quit request (takeMessage hands out
// QuitRequest from then on, as after a quit signal, though quitSignalled
// stays false), so the program ends as it would have without the box. Returns false at once, the text on the
// terminal instead ("caption: text"), where no display exists, once a quit
// was requested, and after showBoxesOnTerminal. Keeps errno as it was.
bool messageBox(const char* text, const char* caption);
// For a command-line tool: from now on every box is a line on stderr.
void showBoxesOnTerminal();

// Seconds from a monotonic clock.
double monotonicSeconds();

}  // namespace platform
