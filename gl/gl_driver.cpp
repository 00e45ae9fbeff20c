// GlDriver's window, context and frame.
#include "gl/gl_driver.h"

#include <cstdlib>
#include <cstring>

#include "gl/composition.h"
#include "platform/dialog.h"
#include "platform/opengl.h"
#include "platform/window.h"
#include "kernel/resources.h"

namespace {

// Escape ends the run after this frame, with status 0 for the program.
bool renderWindowProcedure(platform::Window*, const platform::Message& message) {
    if (message.kind != platform::MessageKind::KeyDown || message.key != platform::Key::Escape) return false;
    // Any other message is returned as not handled here; true marks Escape as consumed.
    if (OsBase* os = OsBase::instance()) os->requestQuit(0);
    return true;
}

// glGetString answers only while a context is current. The heap copy is owned by the driver and
// freed with free, so it outlives the context. It is null when GL gives no string.
char* copyGlString(GLenum name) {
    const char* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? strdup(s) : nullptr;
}

// Nulling after the free makes a second call harmless: open refreshes these strings and the
// destructor frees them again.
void freeAndNull(char*& text) {
    std::free(text);
    text = nullptr;
}

Os* kernel() { return static_cast<Os*>(OsBase::instance()); }

}  // namespace

// These are the sizes used when no display mode is selected; start replaces them with the mode's
// 4:3 size.
GlDriver::GlDriver() {
    width = 800;
    height = 600;
}

GlDriver::~GlDriver() {
    freeAndNull(vendor);
    freeAndNull(renderer);
    freeAndNull(version);
    freeAndNull(extensions);
    releaseModes();
}

// The list owns its DisplayMode objects. Each one is taken out of the list before it is deleted,
// and selectedMode is cleared because it pointed into the list.
void GlDriver::releaseModes() {
    while (modes.count() > 0) {
        platform::DisplayMode* m = modes[0];
        modes.remove(m);
        delete m;
    }
    selectedMode = nullptr;
}

ErrorCode GlDriver::open() {
    Os* os = kernel();
    // A popup window and a mode switch happen only when full screen is on and a mode is chosen;
    // otherwise the window is captioned and sized width by height.
    bool switchMode = selectedMode && fullscreen;
    window = switchMode ? os->createPopupWindow("wgl class", "Plinthor", width, height, renderWindowProcedure)
                        : os->createWindow("wgl class", "Plinthor", width, height, renderWindowProcedure);
    if (!window) {
        setErrorText("create_window foired");
        return CustomError;
    }
    drawable = platform::windowDrawable(window);
    if (!drawable) {
        // Every failure after the window exists calls close first, so a failed open leaves no
        // window or context behind. close copes with fields that are still null.
        close();
        setErrorText("GetDC foired");
        return CustomError;
    }
    if (!platform::setPixelFormat(drawable, colorBits, depthBits)) {
        close();
        setErrorText("ChoosePixelFormat foired");
        return CustomError;
    }
    context = platform::createGlContext(drawable);
    if (!context) {
        // The platform's own account of the problem goes to the log before the generic error text
        // is set.
        logPrintf("%s\r\n", platform::displayProblem());
        close();
        setErrorText("wglCreateContext foired");
        return CustomError;
    }
    if (!platform::makeCurrent(drawable, context)) {
        close();
        setErrorText("wglMakeCurrent foired");
        return CustomError;
    }

    // Strings from an earlier open are freed before they are replaced, so reopening keeps only the
    // fresh ones.
    freeAndNull(vendor);
    freeAndNull(renderer);
    freeAndNull(version);
    freeAndNull(extensions);
    vendor = copyGlString(GL_VENDOR);
    renderer = copyGlString(GL_RENDERER);
    version = copyGlString(GL_VERSION);
    extensions = copyGlString(GL_EXTENSIONS);

    // A failed mode switch is only logged; open still returns Ok.
    if (switchMode && !platform::changeDisplayMode(window, *selectedMode, width, height))
        logPrintf("ChangeDisplaySettingsEx foired");
    return Ok;
}

void GlDriver::close() {
    // The display mode is restored while the window still exists. The context is made not current
    // before it is deleted.
    if (window) platform::restoreDisplayMode(window);
    if (context) {
        platform::makeCurrent(nullptr, nullptr);
        platform::deleteGlContext(context);
        context = nullptr;
    }
    // The drawable comes from the window, so it is only forgotten here and the window's
    // destruction follows.
    drawable = nullptr;
    if (window) {
        platform::destroyWindow(window);
        window = nullptr;
    }
}

ErrorCode GlDriver::start() {
    // A display mode's size is a screen's shape: the production is drawn at
    // the 4:3 size it holds. A size asked for without a mode (an offscreen
    // picture, the studio's window) is drawn as it is.
    if (selectedMode) {
        // For example, a 1920×1080 mode gives 1920*3 > 1080*4, so the width becomes (8640+3)/6 =
        // 1440 and the height stays 1080.
        PictureSize picture = composedSize(selectedMode->width, selectedMode->height);
        width = picture.width;
        height = picture.height;
    }
    ErrorCode r = open();
    if (r != Ok) return r;
    // The viewport covers the whole composed picture. Drawing goes to the back buffer, which
    // endFrame swaps.
    glViewport(0, 0, width, height);
    glDrawBuffer(GL_BACK);
    return Ok;
}

void GlDriver::stop() { close(); }

bool GlDriver::endFrame() {
    platform::swapBuffers(drawable);
    // The frame is shown first; the result is whatever pumping the window's messages reports.
    return kernel()->pumpWindowMessages(window);
}

// The video page's "&Use this driver" box follows while the page exists.
void GlDriver::enable() {
    Driver::enable();
    // The base class does the enabling; the box is set only while the page dialog exists.
    if (pageDialog) platform::setChecked(pageDialog, kUseDriver, true);
}

void GlDriver::disable() {
    Driver::disable();
    if (pageDialog) platform::setChecked(pageDialog, kUseDriver, false);
}
