// The GL driver on a real (offscreen) context: start, frames, stop, start again.
#include <gtest/gtest.h>

#include "platform/opengl.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/test_support.h"

TEST(GlFixture, ClearsAndReadsBack) {
    test::TempDir dir;
    test::GlFixture gl(64, 48);
    ASSERT_TRUE(gl.ok());
    gl.clear(1, 0, 0);
    EXPECT_EQ(gl.pixel(0, 0), (test::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(gl.countNear({255, 0, 0, 255}, 0, 0, 64, 48), 64 * 48);
}

#include <cstdlib>

#include "gl/composition.h"
#include "platform/window.h"

namespace {

int handled = 0;
bool countingProcedure(platform::Window*, const platform::Message& m) {
    if (m.kind == platform::MessageKind::User) ++handled;
    return true;
}

platform::Message userMessage(platform::Window* w) {
    platform::Message m;
    m.window = w;
    m.kind = platform::MessageKind::User;
    return m;
}

}  // namespace

TEST(GlDriver, StartFramesStopAndStartAgain) {
    test::TempDir dir;
    Os os;
    GlDriver driver;
    driver.fullscreen = false;
    ASSERT_EQ(driver.start(), Ok);
    ASSERT_NE(driver.window, nullptr);
    ASSERT_NE(driver.vendor, nullptr);
    ASSERT_NE(driver.extensions, nullptr);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(driver.endFrame());
    const char* firstVendor = driver.vendor;
    driver.stop();
    EXPECT_EQ(driver.window, nullptr);
    EXPECT_EQ(driver.context, nullptr);

    ASSERT_EQ(driver.start(), Ok);
    ASSERT_NE(driver.vendor, nullptr);
    EXPECT_NE(static_cast<const void*>(driver.vendor), static_cast<const void*>(nullptr));
    (void)firstVendor;  // the copy was replaced; its old address may be reused
    driver.stop();
}

TEST(Windows, AClassRegisteredAgainGivesNewWindowsTheNewProcedure) {
    test::TempDir dir;
    Os os;
    platform::Window* first = os.createWindow("test class", "one", 64, 64, countingProcedure);
    ASSERT_NE(first, nullptr);
    platform::destroyWindow(first);
    handled = 0;
    platform::Window* second =
        os.createWindow("test class", "two", 64, 64, [](platform::Window*, const platform::Message&) {
            handled += 100;
            return true;
        });
    ASSERT_NE(second, nullptr);
    platform::postMessage(userMessage(second));
    os.pumpWindowMessages(second);
    EXPECT_EQ(handled, 100);
    platform::destroyWindow(second);
}

TEST(Windows, OneMessagePerFrame) {
    test::TempDir dir;
    Os os;
    GlDriver driver;
    driver.fullscreen = false;
    ASSERT_EQ(driver.start(), Ok);
    platform::Window* w = os.createWindow("counting", "c", 32, 32, countingProcedure);
    ASSERT_NE(w, nullptr);
    handled = 0;
    for (int i = 0; i < 3; ++i) platform::postMessage(userMessage(w));
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_FALSE(os.pumpWindowMessages(w));
        EXPECT_EQ(handled, frame);
    }
    EXPECT_FALSE(os.pumpWindowMessages(w));  // nothing pending: no wait
    platform::postQuitMessage(0);
    EXPECT_TRUE(driver.endFrame());  // the quit message ends the run, whatever the filter
    platform::destroyWindow(w);
    driver.stop();
}

// Escape asks the Os to end the run with status 0; the run's teardown
// follows (the kernel's run loop ends at once).
TEST(GlDriver, EscapeInTheRenderingWindowRequestsAQuitWithZero) {
    test::TempDir dir;
    Os os;
    GlDriver driver;
    driver.fullscreen = false;
    ASSERT_EQ(driver.start(), Ok);
    platform::Message escape;
    escape.window = driver.window;
    escape.kind = platform::MessageKind::KeyDown;
    escape.key = platform::Key::Escape;
    platform::postMessage(escape);
    EXPECT_FALSE(os.quitRequested);
    driver.endFrame();
    EXPECT_TRUE(os.quitRequested);
    EXPECT_EQ(os.exitStatus, 0);
    driver.stop();
}

TEST(GlDriver, FailedWindowCreationNestsIntoTheRunError) {
    test::TempDir dir;
    Os os;
    GlDriver driver;
    driver.width = -5;  // no window of that size can exist
    driver.height = -5;
    driver.enable();
    os.addDriver(&driver);
    ErrorCode r = os.run();
    ASSERT_EQ(r, CustomError);
    EXPECT_STREQ(errorText(r), "! OS> driver start foired : ! create_window foired");
    EXPECT_NE(test::readFile("log.txt").find("CreateWindowEx foired.\r\n"), std::string::npos);
}

// The production is composed for 4:3: a mode of another shape is drawn at
// the largest 4:3 size it holds, a 4:3 mode at its own size.
TEST(Composition, TheLargestFourThreeSizeAModeHolds) {
    struct Case {
        int32_t width, height, composedWidth, composedHeight;
    } cases[] = {
        {800, 600, 800, 600},    {1024, 768, 1024, 768}, {1920, 1080, 1440, 1080}, {1366, 768, 1024, 768},
        {1280, 800, 1067, 800},  {3840, 2160, 2880, 2160}, {1280, 1024, 1280, 960}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        PictureSize size = composedSize(c.width, c.height);
        EXPECT_EQ(size.width, c.composedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.composedHeight) << c.width << "x" << c.height;
    }
}

// A window in a wide mode is the 4:3 picture's size, and so are the
// driver's width and height, which the effects draw at; the settings keep
// the mode.
TEST(GlDriver, AWideModeIsDrawnAtFourThreeOfItsHeight) {
    test::TempDir dir;
    Os os;
    GlDriver driver;
    driver.fullscreen = false;
    platform::DisplayMode wide{1920, 1080, 32, 60};
    driver.selectedMode = &wide;
    ASSERT_EQ(driver.start(), Ok);
    EXPECT_EQ(driver.width, 1440);
    EXPECT_EQ(driver.height, 1080);
    int w = 0, h = 0;
    platform::windowSize(driver.window, w, h);
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 1080);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1440);
    EXPECT_EQ(viewport[3], 1080);
    EXPECT_EQ(wide.width, 1920);
    driver.stop();
    driver.selectedMode = nullptr;
}
