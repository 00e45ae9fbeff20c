// The studio's keys on stand-in key messages, and its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/script.h"
#include "tools/studio/controls.h"
#include "tools/studio/options.h"
#include "tools/common/bitmap_font.h"
#include "tools/studio/overlay.h"

namespace {

using platform::Key;
using Kind = StudioAction::Kind;

// Builds a key-down message. repeat marks a key held down: the controls repeat jumps on it but
// ignore it for switches.
platform::Message press(Key key, bool shift = false, bool repeat = false) {
    platform::Message m;
    m.kind = platform::MessageKind::KeyDown;
    m.key = key;
    m.shift = shift;
    m.repeat = repeat;
    return m;
}

// Parts at 0, 10, 10 (two at once), 20 and 30; the end at 40.
StudioControls controls() { return StudioControls({20.0, 0.0, 10.0, 10.0, 30.0}, 40.0); }

}  // namespace

// Each case presses one key at `now` and expects a Jump to `to`. Arrows move 1 s, or 10 s with
// Shift, and the result is clamped to [0, 39.95], 0.05 s short of the end at 40. Page keys go by
// the part starts, sorted from the unsorted list {20, 0, 10, 10, 30}. Page Down at 12.5 finds 20,
// and at 10.0 skips the part starting there. Page Up at 25 skips the start of the part playing
// (20) and lands on 10.
TEST(StudioControls, JumpsLandWhereTheKeySaysAndStayInsideTheProduction) {
    struct Case {
        const char* name;
        Key key;
        bool shift;
        double now, to;
    } cases[] = {
        {"Right", Key::Right, false, 12.5, 13.5},
        {"Left", Key::Left, false, 12.5, 11.5},
        {"Shift+Right", Key::Right, true, 12.5, 22.5},
        {"Shift+Left", Key::Left, true, 12.5, 2.5},
        {"Left at the start stops at 0", Key::Left, true, 3.0, 0.0},
        {"Right at the end stops before it", Key::Right, true, 35.0, 39.95},
        {"Home", Key::Home, false, 25.0, 0.0},
        {"Page Down: the next part", Key::PageDown, false, 12.5, 20.0},
        {"Page Down on a part's start: the one after", Key::PageDown, false, 10.0, 20.0},
        {"Page Down in the last part: before the end", Key::PageDown, false, 33.0, 39.95},
        {"Page Up: the part before the one playing", Key::PageUp, false, 25.0, 10.0},
        {"Page Up on a part's start: the one before", Key::PageUp, false, 20.0, 10.0},
        {"Page Up in the first part: its start", Key::PageUp, false, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case's name.
        SCOPED_TRACE(c.name);
        // A fresh StudioControls for each case, so no pause, loop or overlay state carries over
        // from the case before.
        StudioControls keys = controls();
        StudioAction action = keys.onKey(press(c.key, c.shift), c.now);
        EXPECT_EQ(action.kind, Kind::Jump);
        EXPECT_NEAR(action.to, c.to, 1e-9);
        // A held key repeats the jump.
        EXPECT_EQ(keys.onKey(press(c.key, c.shift, true), c.now).kind, Kind::Jump);
    }
}

// Space and R act only on a fresh press and return None on a repeat. Tab returns no action and is
// seen only through the overlay field. Escape quits, and unbound keys give None.
TEST(StudioControls, SwitchesFlipOncePerPressAndOtherKeysDoNothing) {
    StudioControls keys = controls();
    EXPECT_EQ(keys.onKey(press(Key::Space), 5.0).kind, Kind::Pause);
    EXPECT_TRUE(keys.paused);
    EXPECT_EQ(keys.onKey(press(Key::Space, false, true), 5.0).kind, Kind::None);  // held: no flicker
    EXPECT_TRUE(keys.paused);
    EXPECT_EQ(keys.onKey(press(Key::Space), 5.0).kind, Kind::Resume);
    EXPECT_FALSE(keys.paused);

    // Tab hands nothing back to the caller; its effect is read from keys.overlay.
    EXPECT_EQ(keys.onKey(press(Key::Tab), 5.0).kind, Kind::None);
    EXPECT_TRUE(keys.overlay);
    EXPECT_EQ(keys.onKey(press(Key::R), 5.0).kind, Kind::Reload);
    EXPECT_EQ(keys.onKey(press(Key::R, false, true), 5.0).kind, Kind::None);
    EXPECT_EQ(keys.onKey(press(Key::Escape), 5.0).kind, Kind::Quit);

    for (Key other : {Key::Unknown, Key::Enter, Key::Up, Key::Down}) EXPECT_EQ(keys.onKey(press(other), 5.0).kind, Kind::None);
    // A Close message still gives None even though it carries Escape as its key, so onKey looks at
    // the message kind before the key.
    platform::Message close;
    close.kind = platform::MessageKind::Close;
    close.key = Key::Escape;
    EXPECT_EQ(keys.onKey(close, 5.0).kind, Kind::None);  // only key presses count
}

// L at 12 loops the part playing, [10, 20). onFrame returns a Jump back to loopStart once time
// reaches loopEnd, while 19.99 plays on. Page Down and Shift+Right carry the loop to whatever part
// they land in. The last part, from 30, loops up to the production's end at 40.
TEST(StudioControls, ALoopHoldsItsPartAndFollowsJumps) {
    StudioControls keys = controls();
    EXPECT_EQ(keys.onFrame(25.0).kind, Kind::None);  // no loop yet
    keys.onKey(press(Key::L), 12.0);
    ASSERT_TRUE(keys.looping);
    EXPECT_EQ(keys.loopStart, 10.0);
    EXPECT_EQ(keys.loopEnd, 20.0);
    EXPECT_EQ(keys.onFrame(19.99).kind, Kind::None);
    // The end is reached at exactly 20.0, not only past it.
    StudioAction back = keys.onFrame(20.0);
    EXPECT_EQ(back.kind, Kind::Jump);
    EXPECT_EQ(back.to, 10.0);

    // A jump into another part loops that part; the last one loops to the end.
    keys.onKey(press(Key::PageDown), 12.0);
    EXPECT_EQ(keys.loopStart, 20.0);
    EXPECT_EQ(keys.loopEnd, 30.0);
    // Shift+Right from 25 lands at 35, inside the last part, so the loop spans 30 up to the end,
    // 40.
    keys.onKey(press(Key::Right, true), 25.0);
    EXPECT_EQ(keys.loopStart, 30.0);
    EXPECT_EQ(keys.loopEnd, 40.0);
    EXPECT_EQ(keys.onFrame(40.0).to, 30.0);

    // L again turns looping off, after which even 45, past the end, gives no jump.
    keys.onKey(press(Key::L), 31.0);
    EXPECT_FALSE(keys.looping);
    EXPECT_EQ(keys.onFrame(45.0).kind, Kind::None);
}

// The script read again moves the parts: a loop holds the part at the
// same place in the table, wherever it now starts and ends.
TEST(StudioControls, ALoopKeepsItsPlaceInTheTableWhenThePartsMove) {
    // The two parts at 10 count once, so the starts are 0, 10, 20, 30, and a loop at 25 holds the
    // third start. After each setParts it takes the third start of the new list: 21.5 ending at
    // 30, then 21.5 ending at the end, 35. It stops looping once a list has no third start.
    StudioControls keys = controls();
    keys.onKey(press(Key::L), 25.0);
    ASSERT_TRUE(keys.looping);
    ASSERT_EQ(keys.loopStart, 20.0);
    keys.setParts({0.0, 10.0, 21.5, 30.0}, 40.0);  // its part starts later
    EXPECT_TRUE(keys.looping);
    EXPECT_EQ(keys.loopStart, 21.5);
    EXPECT_EQ(keys.loopEnd, 30.0);
    keys.setParts({0.0, 10.0, 21.5}, 35.0);  // the part after it is gone: to the end
    EXPECT_EQ(keys.loopEnd, 35.0);
    EXPECT_EQ(keys.onFrame(35.0).to, 21.5);
    keys.setParts({0.0, 10.0}, 35.0);  // its part is gone
    EXPECT_FALSE(keys.looping);
    // Without a loop only the parts change: Page Down finds the new ones.
    keys.setParts({0.0, 12.0}, 35.0);
    // Page Down at 1.0 lands on 12, a start taken from the latest setParts.
    EXPECT_EQ(keys.onKey(press(Key::PageDown), 1.0).to, 12.0);
}

// The script puts parts 0, 19 and 33 at 0, 52.7 and 832.5 s. --part N must name one of them and is
// placed at its start. Part 31 is not listed and is rejected, and so is 33, the last, which only
// marks the end.
TEST(StudioOptions, CommandLines) {
    // --part and --at are placed by the script's parts; the last ends it.
    const ScriptReading script = readScript("part 0 at 0\npart 19 at 52.7\npart 33 at 832.5\n", "s", nullptr, nullptr);
    ASSERT_TRUE(script.ok());
    // Builds argv as a program receives it, with the program name first and pointers into the
    // words vector, which outlives the call. A true result from read counts as a failure.
    auto parse = [&](std::vector<std::string> words, StudioOptions& options, std::string& error) {
        words.insert(words.begin(), "quillon-studio");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        CommandLine line("quillon-studio", kStudioOptions, nullptr);
        if (line.read(int(argv.size()), argv.data())) {
            error = "not read";
            return false;
        }
        // Both steps must succeed: parseStudioOptions fills options from the line, then
        // placeStudioStart turns a part number into a start time from the script.
        return parseStudioOptions(line, options, error) && placeStudioStart(options, script.script, error);
    };
    struct Good {
        std::vector<std::string> words;
        double at;
        int width, height;
    } goods[] = {
        {{}, 0.0, 800, 600},
        {{"--at", "45"}, 45.0, 800, 600},
        {{"--at=0.25", "--size", "1024x576"}, 0.25, 1024, 576},
        {{"--part", "19"}, double(52.7f), 800, 600},
    };
    for (const Good& g : goods) {
        StudioOptions options;
        std::string error;
        SCOPED_TRACE(g.words.empty() ? "no arguments" : g.words[0]);
        ASSERT_TRUE(parse(g.words, options, error)) << error;
        EXPECT_EQ(options.at, g.at);
        EXPECT_EQ(options.width, g.width);
        EXPECT_EQ(options.height, g.height);
    }

    // Each line is rejected and must leave a message: a missing, negative, non-numeric,
    // out-of-range or NaN time; an unlisted part, the end marker, a fractional or overflowing part
    // number; --at together with --part; a 10x10 or unsplit size; an unknown option; and a bare
    // word.
    const std::vector<std::string> bads[] = {
        {"--at"},        {"--at", "-1"},          {"--at", "x"},        {"--at", "1e9"},
        {"--at", "nan"}, {"--part", "31"},        {"--part", "33"},     {"--part", "2.5"},
        {"--part", "99999999999"}, {"--at", "1", "--part", "2"}, {"--size", "10x10"}, {"--size", "800"},
        {"--fps", "30"}, {"45"},
    };
    for (const auto& words : bads) {
        StudioOptions options;
        std::string error;
        // Traces the first one or two words of the line.
        SCOPED_TRACE(words[0] + (words.size() > 1 ? " " + words[1] : ""));
        EXPECT_FALSE(parse(words, options, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(StudioOverlay, StatusLine) {
    EXPECT_EQ(overlayText(45.02, 16, 59.9, 123.45, false, true), "t 45.02 s  part 16  60 fps  123.5 ms  loop");
    EXPECT_EQ(overlayText(832.4999, 32, 143.6, 6.94, true, false), "t 832.50 s  part 32  144 fps  6.9 ms  paused");
}

// Whatever the window, every line that is laid out fits its width, the
// lines fit its height, and no text is lost while there is room for it.
TEST(StudioOverlay, LayoutFitsAnyWindow) {
    // A status line and two warning lines for broken files. all joins their text, so the wrapped
    // text can be compared with it as a whole.
    const std::vector<OverlayLine> lines = {
        {overlayText(45.02, 16, 59.9, 16.7, true, true), false},
        {brokenFileText({"./data/etoile-donuts/camera_line_invert2.spl", "the spline file breaks off"}), true},
        {brokenFileText({"./data/text/demo.jpg", "Premature end of JPEG file"}), true},
    };
    std::string all;
    for (const OverlayLine& line : lines) all += line.text;
    struct Window {
        int width, height;
        int scale;   // expected
        bool whole;  // every line shown
    } windows[] = {
        {1920, 1080, 3, true}, {800, 600, 2, true}, {1200, 400, 1, true},
        {160, 120, 1, true},   {90, 40, 1, false},  {8, 8, 1, false},
    };
    // For each window the chosen scale must match. Each line, with a margin on both sides and
    // kGlyphAdvance per character, times the scale, must fit the width. The line count times the
    // line height, plus one margin, times the scale, must fit the height.
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        const OverlayLayout layout = layoutOverlay(lines, w.width, w.height);
        EXPECT_EQ(layout.scale, w.scale);
        std::string shown;
        for (const OverlayLine& line : layout.lines) {
            EXPECT_LE((2 * kOverlayMargin + int(line.text.size()) * kGlyphAdvance) * layout.scale, w.width)
                << line.text;
            shown += line.text;
        }
        EXPECT_LE(int(layout.lines.size()) * kOverlayLineHeight * layout.scale + kOverlayMargin * layout.scale,
                  w.height);
        // When all fits, the wrapped lines join back to exactly the original text, so wrapping
        // loses no character. Otherwise the last line shown must mention the rest with "more)".
        if (w.whole) {
            EXPECT_EQ(shown, all);
        } else if (!layout.lines.empty()) {
            EXPECT_NE(layout.lines.back().text.find("more)"), std::string::npos) << layout.lines.back().text;
        }
    }
    // A long path is cut after a slash, not in the middle of a name.
    const OverlayLayout narrow = layoutOverlay({lines[1]}, 200, 600);
    ASSERT_GE(narrow.lines.size(), 2u);
    EXPECT_EQ(narrow.lines[0].text.back(), '/') << narrow.lines[0].text;
    // A continuation keeps the warning flag of the line it came from.
    EXPECT_TRUE(narrow.lines[1].warning);
}
