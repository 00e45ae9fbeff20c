// The setup dialog and the video page, driven by messages with no display:
// a simulated user acts once the dialog is up, then Start or Quit ends it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gl/display_modes.h"
#include "gl/gl_driver.h"
#include "kernel/os.h"
#include "platform/dialog.h"
#include "platform/dialog_readback.h"
#include "platform/quit_signals.h"
#include "kernel/resources.h"
#include "tests/support/test_support.h"

namespace {

using platform::Dialog;


// 640x480 in 8, 16 and 32 bits, a 24-bit mode, 1024x768 in 32 bits.
bool fakeModes(int index, platform::DisplayMode& mode) {
    // Five modes in table order. The first test expects only indices 1, 2 and 4 in the mode list,
    // so the 8-bit and 24-bit entries are left out of it.
    static const platform::DisplayMode table[] = {
        {640, 480, 8, 60}, {640, 480, 16, 60}, {640, 480, 32, 60}, {800, 600, 24, 75}, {1024, 768, 32, 85}};
    // Any index outside 0 to 4 returns false and leaves mode as it was.
    if (index < 0 || index >= 5) return false;
    mode = table[index];
    return true;
}

// A page that records the command lines it is handed.
class RecordingPage : public SetupPage {
public:
    const char* name() override { return "Recorder"; }
    // Each line is copied into a std::string, so the record does not depend on the caller's
    // buffer.
    void command(const char* line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class SetupDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 1 overwrites any existing value, so each test keeps its settings file,
        // the one settings() reads, under its own temporary directory.
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        clearLog();
        OsBase::probePending = false;  // the modes come from the table above
        // An ASSERT here ends SetUp, and with it the test, before anything uses the driver.
        ASSERT_EQ(collectDisplayModes(driver, fakeModes), Ok);
        driver.enable();
    }
    void TearDown() override {
        // runSetup switches to headless dialogs, and switching back here keeps that choice from
        // outliving the test.
        platform::useDrawnDialogs();
        clearLog();
    }

    // The driver is registered both as a driver and as a page, which gives the dialog its single
    // tab. Tests that skip this run with no driver tab.
    void registerDriver() {
        os.addDriver(&driver);
        os.addPage(&driver);
    }

    // Runs setup; act sees the open dialog once. Unless act ends the dialog,
    // the user then presses Quit.
    bool runSetup(const std::function<void(Dialog*)>& act) {
        // Only the first call of the callback runs act. Any later call clicks Quit, so a dialog
        // that act leaves open still ends.
        bool acted = false;
        platform::useHeadlessDialogs([&] {
            if (!acted) {
                acted = true;
                act(os.dialog);
            } else {
                platform::userClick(os.dialog, kQuit);
            }
        });
        // Returns true when Start ended the dialog and false when Quit did, as the first and third
        // tests show.
        return os.setup();
    }

    std::string settings() { return test::readFile(dir.path() + "/Velmora/Quillon.conf"); }

    test::TempDir dir;
    Os os;
    GlDriver driver;
};

TEST_F(SetupDialog, FirstStartShowsTheDefaultsAndStartWritesThemAll) {
    registerDriver();
    bool started = runSetup([&](Dialog* d) {
        Dialog* page = driver.pageDialog;
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(platform::dialogTitle(d), "Velmora Setup v0.1 - moot 02 - Plinthor");
        EXPECT_TRUE(platform::dialogVisible(d));
        // 312 is the folded width. Unfolded, the dialog measures 596 or 597, as the log tests
        // below show.
        EXPECT_EQ(platform::dialogRect(d).width, 312);
        EXPECT_EQ(platform::controlText(d, kLogButton), "&Log >>");
        EXPECT_EQ(platform::focusedControl(d), kStart);
        ASSERT_EQ(platform::tabCount(d, kTabs), 1);
        EXPECT_EQ(platform::tabItem(d, kTabs, 0), "OpenGL");
        EXPECT_EQ(platform::controlFontWeight(d, kTabs), 600);
        EXPECT_TRUE(platform::dialogVisible(page));

        ASSERT_EQ(platform::comboCount(page, kModeList), 3);
        EXPECT_EQ(platform::comboItem(page, kModeList, 0), "640x480 16bits 60Hz");
        EXPECT_EQ(platform::comboItem(page, kModeList, 1), "640x480 32bits 60Hz");
        EXPECT_EQ(platform::comboItem(page, kModeList, 2), "1024x768 32bits 85Hz");
        // With no stored mode, the first list entry is selected.
        EXPECT_EQ(platform::comboSelection(page, kModeList), 0);
        EXPECT_EQ(platform::comboItem(page, kTextureBits, platform::comboSelection(page, kTextureBits)), "32bits");
        EXPECT_EQ(platform::comboItem(page, kDepthBits, platform::comboSelection(page, kDepthBits)), "16bits");
        EXPECT_EQ(platform::comboCount(page, kDepthBits), 4);
        EXPECT_TRUE(platform::isChecked(page, kFullscreen));
        EXPECT_TRUE(platform::isChecked(page, kNoWaitRetrace));
        EXPECT_TRUE(platform::isChecked(page, kUseDriver));
        EXPECT_EQ(platform::controlText(page, kGlInfo).rfind("Vendor\t: ", 0), 0u);
        platform::userClick(d, kStart);
    });
    EXPECT_TRUE(started);
    EXPECT_FALSE(os.quitRequested);
    EXPECT_EQ(os.dialog, nullptr);
    EXPECT_EQ(driver.pageDialog, nullptr);
    // Start writes every page value, one key per line, followed by the end marker.
    EXPECT_EQ(settings(),
              "# Velmora Quillon settings\ndriver_sel=0\nmode=0\nzbuffer_bits=16\ntexture_bits=32\nfullscreen=1\n"
              "disable_vsync=1\nsetup_tab_select=0\nend\n");
    // The chosen mode reaches the driver for the run.
    EXPECT_EQ(driver.width, 640);
    EXPECT_EQ(driver.height, 480);
    EXPECT_EQ(driver.colorBits, 16);
}

TEST_F(SetupDialog, StoredModeOutOfRangeFallsBackToTheFirst) {
    registerDriver();
    struct Case {
        int32_t stored;
        int selected;
    } cases[] = {{-1, 0}, {3, 0}, {1000, 0}, {2, 2}, {1, 1}};
    for (const Case& c : cases) {
        os.writeSetting("mode", c.stored);
        // act does not end the dialog, so each run ends through Quit, and the loop reuses the same
        // Os and settings file.
        runSetup([&](Dialog*) { EXPECT_EQ(platform::comboSelection(driver.pageDialog, kModeList), c.selected); });
        // The fallback is written back to the settings, replacing the stored value.
        EXPECT_EQ(os.readSetting("mode", 99), c.selected) << "stored " << c.stored;
    }
}

TEST_F(SetupDialog, QuitStillWritesEveryPageValueAndUnknownBitsStayAsStored) {
    registerDriver();
    // 15 matches no entry of the texture list.
    os.writeSetting("texture_bits", 15);
    bool started = runSetup([&](Dialog* d) {
        Dialog* page = driver.pageDialog;
        // The list shows 16bits for the stored 15, but since the user never touches it, the 15
        // survives the quit below.
        EXPECT_EQ(platform::comboItem(page, kTextureBits, platform::comboSelection(page, kTextureBits)), "16bits");
        platform::userChoose(page, kModeList, 2);
        platform::userChoose(page, kDepthBits, 2);
        // Fullscreen starts ticked, so this click unticks it. The driver follows at once rather
        // than at Start.
        platform::userClick(page, kFullscreen);
        EXPECT_FALSE(driver.fullscreen);
        EXPECT_EQ(driver.depthBits, 24);
        // Quit, not Start, ends the dialog, yet every value changed above is written and reaches
        // the driver.
        platform::userClick(d, kQuit);
    });
    EXPECT_FALSE(started);
    EXPECT_TRUE(os.quitRequested);
    EXPECT_EQ(os.readSetting("mode", 99), 2);
    EXPECT_EQ(os.readSetting("zbuffer_bits", 99), 24);
    EXPECT_EQ(os.readSetting("texture_bits", 99), 15);
    EXPECT_EQ(os.readSetting("fullscreen", 99), 0);
    EXPECT_EQ(os.readSetting("disable_vsync", 99), 1);
    // The driver takes list entry 2, 1024x768 in 32 bits, even though setup returns false.
    EXPECT_EQ(driver.width, 1024);
    EXPECT_EQ(driver.height, 768);
    EXPECT_EQ(driver.colorBits, 32);
}

TEST_F(SetupDialog, StoredIndicesOutOfRangeAreReplaced) {
    registerDriver();
    // With one tab and one driver, 5 and 7 are both out of range. Each falls back to 0, which is
    // written back.
    os.writeSetting("setup_tab_select", 5);
    os.writeSetting("driver_sel", 7);
    runSetup([&](Dialog* d) {
        EXPECT_EQ(os.selectedTab, 0);
        EXPECT_EQ(platform::tabSelection(d, kTabs), 0);
        EXPECT_TRUE(platform::dialogVisible(driver.pageDialog));
        EXPECT_TRUE(driver.enabled);
    });
    EXPECT_EQ(os.readSetting("setup_tab_select", 99), 0);
    EXPECT_EQ(os.readSetting("driver_sel", 99), 0);
}

TEST_F(SetupDialog, NoPagesMeansNoTabsAndTabZero) {
    // With no pages there is no tab to select, so any stored tab becomes 0.
    os.writeSetting("setup_tab_select", 3);
    runSetup([&](Dialog* d) { EXPECT_EQ(platform::tabCount(d, kTabs), 0); });
    EXPECT_EQ(os.selectedTab, 0);
    EXPECT_EQ(os.readSetting("setup_tab_select", 99), 0);
}

TEST_F(SetupDialog, UseThisDriverBoxFollowsTheDriver) {
    registerDriver();
    runSetup([&](Dialog*) {
        Dialog* page = driver.pageDialog;
        platform::userClick(page, kUseDriver);  // ticked: the driver is disabled
        EXPECT_FALSE(driver.enabled);
        EXPECT_FALSE(platform::isChecked(page, kUseDriver));
        // The second click restores both the box and the driver, so the box keeps matching
        // driver.enabled.
        platform::userClick(page, kUseDriver);
        EXPECT_TRUE(driver.enabled);
        EXPECT_TRUE(platform::isChecked(page, kUseDriver));
    });
}

TEST_F(SetupDialog, CommandLineHandsEachLineWithoutItsEndToEveryPage) {
    RecordingPage first, second;
    os.addPage(&first);
    os.addPage(&second);
    runSetup([&](Dialog* d) {
        // Text with no line end is handed to no page.
        platform::userType(d, kCommandLine, "hel");
        EXPECT_TRUE(first.lines.empty());
        // Only "hello" arrives, not "helhello", and the field is emptied once the line is handed
        // on.
        platform::userType(d, kCommandLine, "hello\r\n");
        EXPECT_EQ(platform::controlText(d, kCommandLine), "");
        platform::userType(d, kCommandLine, "again\n");  // a newline alone also ends a line
        // A 300-character line reaches the pages cut to 255 characters, as the expected list
        // shows.
        platform::userType(d, kCommandLine, std::string(300, 'x').append("\r\n").c_str());
    });
    std::vector<std::string> expected = {"hello", "again", std::string(255, 'x')};
    EXPECT_EQ(first.lines, expected);
    EXPECT_EQ(second.lines, expected);
}

TEST_F(SetupDialog, LogButtonAnimatesBothWays) {
    registerDriver();
    runSetup([&](Dialog* d) {
        // The difference in the move count before and after a click is the number of animation
        // steps that click took.
        int before = platform::dialogMoveCount(d);
        platform::userClick(d, kLogButton);
        EXPECT_TRUE(os.logShown);
        // Unfolding takes 101 steps to reach 596 wide.
        EXPECT_EQ(platform::dialogMoveCount(d) - before, 101);
        EXPECT_EQ(platform::dialogRect(d).width, 596);
        EXPECT_EQ(platform::controlText(d, kLogButton), "&Log <<");
        before = platform::dialogMoveCount(d);
        platform::userClick(d, kLogButton);
        EXPECT_FALSE(os.logShown);
        // Folding takes 67 steps and stops at 315, three more than the 312 a dialog opens with.
        EXPECT_EQ(platform::dialogMoveCount(d) - before, 67);
        EXPECT_EQ(platform::dialogRect(d).width, 315);
        EXPECT_EQ(platform::controlText(d, kLogButton), "&Log >>");
    });
    // The next dialog starts from the exact widths again.
    os.logShown = true;
    // With the log shown, a new dialog opens unfolded at 597, one more than the animation reached.
    runSetup([&](Dialog* d) { EXPECT_EQ(platform::dialogRect(d).width, 597); });
}

TEST_F(SetupDialog, MessageLoggedWhileFoldedUnfoldsAndScrollsToTheEnd) {
    registerDriver();
    runSetup([&](Dialog* d) {
        ASSERT_FALSE(os.logShown);
        // The panel is folded before the first line, and a logPrintf line unfolds it.
        logPrintf("first\r\n");
        logPrintf("boom\r\n");
        EXPECT_TRUE(os.logShown);
        EXPECT_EQ(platform::dialogRect(d).width, 596);
        EXPECT_EQ(platform::controlText(d, kLogView), "first\r\nboom\r\n");
        EXPECT_EQ(platform::scrolledLine(d, kLogView), 2);
        platform::userClick(d, kClear);
        EXPECT_EQ(platform::controlText(d, kLogView), "");
        // Clear empties both the view and the log text, so logText then returns nullptr.
        EXPECT_EQ(logText(), nullptr);
    });
    EXPECT_EQ(test::readFile("log.txt"), "first\r\nboom\r\n");  // the file keeps everything
}

TEST_F(SetupDialog, DialogOpensUnfoldedOnAnEarlierError) {
    registerDriver();
    // This line is logged before setup, so the dialog opens with the panel already shown, at 597
    // rather than the 596 reached by animation.
    logPrintf("! OS> driver start foired : ! GetDC foired\r\n");
    runSetup([&](Dialog* d) {
        EXPECT_TRUE(os.logShown);
        EXPECT_EQ(platform::controlText(d, kLogView), "! OS> driver start foired : ! GetDC foired\r\n");
        EXPECT_EQ(platform::controlText(d, kLogButton), "&Log <<");
        EXPECT_EQ(platform::dialogRect(d).width, 597);
    });
}

// Informational lines (where the production is played from) are in the
// view, but open the panel neither at the start nor when logged.
TEST_F(SetupDialog, InformationalLinesLeaveThePanelFolded) {
    registerDriver();
    // A logInfo line before setup leaves the dialog folded at 312.
    logInfo("playing the production installed in /usr/share/quillon\r\n");
    runSetup([&](Dialog* d) {
        EXPECT_FALSE(os.logShown);
        EXPECT_EQ(platform::dialogRect(d).width, 312);
        logInfo("more of the same\r\n");
        EXPECT_FALSE(os.logShown);
        // Only the logPrintf line unfolds the panel. The view then holds all three lines in order.
        logPrintf("boom\r\n");
        EXPECT_TRUE(os.logShown);
        EXPECT_EQ(platform::controlText(d, kLogView),
                  "playing the production installed in /usr/share/quillon\r\nmore of the same\r\nboom\r\n");
    });
}

TEST_F(SetupDialog, EscapeAndClosingQuit) {
    registerDriver();
    for (bool escape : {true, false}) {
        Os fresh;  // quitRequested is never cleared once set
        fresh.addDriver(&driver);
        fresh.addPage(&driver);
        bool acted = false;
        platform::useHeadlessDialogs([&] {
            // A second call means the key or close did not end the dialog. The ASSERT records the
            // failure and returns from the callback.
            ASSERT_FALSE(acted) << "the dialog did not end";
            acted = true;
            if (escape) platform::userKey(fresh.dialog, platform::Key::Escape);
            else platform::userClose(fresh.dialog);
        });
        EXPECT_FALSE(fresh.setup());
        EXPECT_TRUE(fresh.quitRequested);
        // Ending by Escape or by closing still writes the defaults, fullscreen among them.
        EXPECT_EQ(fresh.readSetting("fullscreen", 99), 1);
    }
}

// A quit signal while the dialog is up quits as "&Quit" does; the run's
// window pump would end a run on it too, later as well as at once.
TEST_F(SetupDialog, QuitSignalsQuitTheDialogAndEndARun) {
    registerDriver();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Each signal runs in its own child process, so a signal that ends the process cannot end
        // the test runner.
        auto child = test::runChild([&] {
            for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_DFL);  // as a terminal starts it
            // With the default actions restored, a quit signal not caught here would end the child
            // before it reaches exit.
            platform::catchQuitSignals();
            int pumps = 0;
            platform::useHeadlessDialogs([&] {
                // The signal is raised from inside the dialog's first pump.
                if (++pumps == 1) std::raise(signal);
                // If the dialog is still pumping after 100 calls, the child exits with 2 and the
                // status check fails.
                if (pumps > 100) std::exit(2);  // the signal was missed
            });
            bool started = os.setup();
            // Status 0 needs every condition: setup returned false, quit was requested, two window
            // pumps each returned true, and the fullscreen default was written.
            std::exit(!started && os.quitRequested && os.pumpWindowMessages(nullptr) &&
                              os.pumpWindowMessages(nullptr) && os.readSetting("fullscreen", 99) == 1
                          ? 0
                          : 1);
        });
        EXPECT_TRUE(child.exited) << "signal " << signal;
        EXPECT_EQ(child.status, 0) << "signal " << signal << ": " << child.output;
    }
}

TEST_F(SetupDialog, NoDisplayMeansTheDialogCannotBeCreated) {
    auto child = test::runChild([] {
        // With both variables cleared and drawn dialogs chosen, setup has no window system to open
        // a dialog on.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        platform::useDrawnDialogs();
        Os os;
        bool started = os.setup();
        const char* log = logText();
        // Passes only when setup fails and the log begins with the dialog-creation note.
        std::exit(!started && log && std::string(log).find("CreateDialog foired : ") == 0 ? 0 : 1);
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.output;
    // The terminal gets one clear line, and nothing from the window systems.
    EXPECT_EQ(child.output, "no display: the setup dialog needs one (DISPLAY and WAYLAND_DISPLAY are not set)\n");
}

}  // namespace
