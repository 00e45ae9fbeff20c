// The script's reader: what a maker's text becomes, and what it says about
// a text with mistakes (file, line, column, what was expected, the name
// meant). Read with the production's own effects and a stand-in for the
// files on disk.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "demo/production_script.h"
#include "demo/standard_effects.h"
#include "meshfx/camera_effect.h"
#include "fx/hypercube_effect.h"
#include "tests/support/test_support.h"

namespace {

const std::set<std::string> kFiles = {"./data/bgmap.jpg", "./data/card.jpg", "./data/path.spl"};

ScriptReading read(const std::string& text) {
    static EffectRegistry* registry = [] {
        auto* r = new EffectRegistry;
        registerStandardEffects(*r);
        return r;
    }();
    static const RegistryVocabulary vocabulary(*registry);
    return readScript(text, "s.txt", &vocabulary, [](const std::string& path) {
        return kFiles.count(path) ? std::string() : std::string("no such file");
    });
}

std::vector<std::string> messages(const ScriptReading& reading) {
    std::vector<std::string> out;
    for (size_t i = 0; i < reading.errors.size(); ++i) out.push_back(reading.errorText(i));
    return out;
}

// A cube in slot "cube" and a camera in "eye", filled in part 1.
const std::string kHead =
    "part 0 at 0\n"
    "part 1 at 1\n"
    "    kel_hypercube \"3F0000FF 2F007F3F 6F00005F 10.0 2.75 1\" as cube\n"
    "    set_camera \"120 0 ./data/path.spl\" progress as eye\n";

TEST(ScriptReader, ReadsPartsStepsAndTracksByName) {
    const ScriptReading reading = read(
        "# a comment\n"
        "PART 0 AT 0          # capitals read as well\n"
        "part 1 at 6.5 until part 3\r\n"
        "\tset_viewport screen(top_left)\n"
        "    set_viewport screen(left 0.028, right 0.1875, bottom 0.0375, top 0.25)\n"
        "    KEL_HYPERCUBE \"001F1F1F 001F1F1F 001F1F1F 1.0 2.0 0\" AS Cube\n"
        "    bg_zclear no_layer\n"
        "    track cube Shrink trapezoid(0, peak 1, width 1) for 2\n"
        "    track cube next_corner linear(to 1, from 1) until part 2\n"
        "part 2 at 55.12\n"
        "    bg_texture \"./data/bgmap.jpg \" progress\n"
        "part 3 at 832.5\n");
    ASSERT_TRUE(reading.ok()) << messages(reading)[0];
    const Script& script = reading.script;
    ASSERT_EQ(script.parts.size(), 4u);
    EXPECT_EQ(script.parts[1].time, 6.5f);
    EXPECT_EQ(script.parts[2].time, 55.12f);  // the nearest float, as a literal gives it
    EXPECT_EQ(script.parts[1].endPart, 3);
    EXPECT_EQ(script.parts[2].endPart, 3);  // by default the next part
    EXPECT_EQ(script.parts[3].endPart, 3);  // the last, its own
    EXPECT_EQ(script.lastPart(), 3);
    EXPECT_EQ(script.end(), 832.5f);
    EXPECT_EQ(script.slots, std::vector<std::string>{"Cube"});

    const std::vector<ScriptStep>& steps = script.parts[1].steps;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_TRUE(steps[0].hasRect);
    EXPECT_EQ(steps[0].rect.c, 0.5f);
    EXPECT_EQ(steps[1].rect.a, 0.028f);
    EXPECT_EQ(steps[1].rect.d, 0.25f);
    EXPECT_EQ(steps[2].effect, "KEL_HYPERCUBE");
    EXPECT_EQ(steps[2].parameters, "001F1F1F 001F1F1F 001F1F1F 1.0 2.0 0");
    EXPECT_EQ(steps[2].layer, LayerKind::Plain);
    EXPECT_EQ(steps[2].remember, 0);
    EXPECT_EQ(steps[3].layer, LayerKind::None);
    EXPECT_EQ(steps[4].kind, ScriptStep::Kind::Track);
    EXPECT_EQ(steps[4].target, 0);
    EXPECT_EQ(steps[4].paramId, HypercubeEffect::kShrinkParam);
    EXPECT_EQ(steps[4].curve.kind, CurveKind::Trapezoid);
    EXPECT_EQ(steps[4].curve.b, 1.0f);
    EXPECT_EQ(steps[4].seconds, 2.0f);
    EXPECT_EQ(steps[5].paramId, HypercubeEffect::kNextCornerParam);
    EXPECT_EQ(steps[5].curve.a, 1.0f);  // named arguments in any order
    EXPECT_EQ(steps[5].untilPart, 2);
    EXPECT_EQ(script.parts[2].steps[0].parameters, "./data/bgmap.jpg ");  // exactly as written
    EXPECT_EQ(script.parts[2].steps[0].layer, LayerKind::Progress);
    EXPECT_EQ(script.files(), std::vector<std::string>{"./data/bgmap.jpg"});
    EXPECT_EQ(script.flashingParts(), std::vector<int32_t>{});
}

// One mistake each, after the same head: the message, where it is, and
// the name that was meant.
TEST(ScriptReader, MistakesSayWhereAndWhatWasMeant) {
    struct Case {
        std::string lines;  // after kHead, from line 5 on
        std::string message;
    };
    const Case cases[] = {
        {"    track cube shrnk trapezoid(0, 1, 1) for 2\n",
         "s.txt:5:16: unknown parameter \"shrnk\" of kel_hypercube (did you mean \"shrink\"?)"},
        {"    track eye zom sine(0.5, -0.5, 5) for 1\n",
         "s.txt:5:15: unknown parameter \"zom\" of set_camera (did you mean \"zoom\"?)"},
        {"    kel_hypercub \"x\"\n", "s.txt:5:5: unknown effect \"kel_hypercub\" (did you mean \"kel_hypercube\"?)"},
        {"prat 2 at 3\n", "s.txt:5:1: unknown effect \"prat\" (did you mean \"part\"?)"},
        {"    track cube shrink sin(0.5, 0.5, 2) for 4\n",
         "s.txt:5:23: unknown curve \"sin\" (did you mean \"sine\"?)"},
        {"    track cube shrink wave(1) for 4\n",
         "s.txt:5:23: unknown curve \"wave\" (known: linear, trapezoid, sine)"},
        {"    track cub shrink sine(0.5, 0.5, 2) for 4\n", "s.txt:5:11: unknown slot \"cub\" (did you mean \"cube\"?)"},
        {"    track cube shrink trapezoid(base 0, paek 1, width 1) for 2\n",
         "s.txt:5:41: unknown argument \"paek\" of trapezoid (did you mean \"peak\"?)"},
        {"    track cube shrink sine(0.5, 0.5) for 4\n",
         "s.txt:5:36: sine takes 3 numbers (offset, amplitude, frequency): \"frequency\" is missing"},
        {"    track cube shrink linear(1, 2, 3) for 4\n", "s.txt:5:36: linear takes 2 numbers (from, to)"},
        {"    track cube shrink linear(from 1, from 2) for 4\n", "s.txt:5:38: \"from\" is given twice"},
        {"    track cube shrink linear(1, 2) for 0\n", "s.txt:5:40: a track lasts more than 0 seconds"},
        {"    track cube shrink linear(1, 2) until part 1\n",
         "s.txt:5:47: part 1 starts no later than part 1: the track would last no time"},
        {"    track cube shrink linear(1, 2) over 2\n",
         "s.txt:5:36: expected \"for SECONDS\" or \"until part NUMBER\", found \"over\""},
        {"    set_viewport screen(top_lft)\n",
         "s.txt:5:25: unknown screen area \"top_lft\" (did you mean \"top_left\"?)"},
        {"    set_viewport screen(left 0.5, right 0.25, bottom 0, top 1)\n",
         "s.txt:5:41: the screen's right (0.25) is left of its left (0.5)"},
        {"    set_viewport screen(left 0, right 1.5, bottom 0, top 1)\n",
         "s.txt:5:39: the screen's right is 1.5: fractions of the screen go from 0 to 1"},
        {"    bg_texture \"./data/bgmap.jpg\" progres\n",
         "s.txt:5:35: unknown word \"progres\" (did you mean \"progress\"?)"},
        {"    bg_texture ./data/bgmap.jpg\n",
         "s.txt:5:16: expected a quoted parameter string, screen(...), \"progress\", \"no_layer\", \"as SLOT\" or the "
         "end of the line, found \"./data/bgmap.jpg\""},
        {"    bg_texture \"./data/bgmap.jpg\n", "s.txt:5:16: the parameter string has no closing quote on its line"},
        {"    bg_zclear progress no_layer\n",
         "s.txt:5:24: \"progress\" and \"no_layer\" exclude each other, and each is said once"},
        {"    kel_champi \"./data/card.jpg\" as card\n    track card zoom linear(0, 1) for 1\n",
         "s.txt:6:16: slot \"card\" holds kel_champi, which has no parameters to track"},
        {"    bg_texture \"./data/bgmap.jpg\"\n    bg_texture \"./data/bgmap.jgp\"\n",
         "s.txt:6:17: cannot read \"./data/bgmap.jgp\": no such file (did you mean \"./data/bgmap.jpg\"?)"},
        {"part 2 at 0.5\n",
         "s.txt:5:11: part 2 starts at 0.5 s, before part 1 at 1 s: parts are written in the order they play"},
        {"part 1 at 2\n", "s.txt:5:6: part 1 is already at line 2"},
        {"part 2 at 2 until part 9\n", "s.txt:5:24: no part 9 in the script"},
        {"part 2 at 2 until part 0\n", "s.txt:5:24: part 0 comes before part 2: its layers would never end"},
        {"part 2 at 1.5s\n", "s.txt:5:11: expected the part's start in seconds, found \"1.5s\""},
        {"part 2 at 1,5\n", "s.txt:5:12: expected \"until part NUMBER\" or the end of the line, found \",\""},
        {"part 2 at 0x10\n", "s.txt:5:11: expected the part's start in seconds, found \"0x10\""},
        {"part 2 at inf\n", "s.txt:5:11: expected the part's start in seconds, found \"inf\""},
        {"part 2 at 1e39\n", "s.txt:5:11: \"1e39\" is out of range"},
        {"part -2 at 1\n", "s.txt:5:6: expected a part number after \"part\", found \"-2\""},
        {"part 99999999999 at 1\n", "s.txt:5:6: part number \"99999999999\" is too large"},
        {"part 2 1\n", "s.txt:5:8: expected \"at\" and the part's start in seconds, found \"1\""},
        {"    bg_zclear\x01\n", "s.txt:5:14: a control character (byte 1)"},
        {"    42\n", "s.txt:5:5: expected a part, a track or an effect's name, found \"42\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const ScriptReading reading = read(kHead + c.lines);
        ASSERT_EQ(reading.errors.size(), 1u) << (reading.errors.empty() ? "no mistake" : messages(reading)[1]);
        EXPECT_EQ(reading.errorText(0), c.message);
    }
}

// Every mistake of a file is reported, in the order of the file; a line
// with a mistake is left out and the rest plays, without a second report
// for what follows from the first.
TEST(ScriptReader, EveryMistakeOfAFileInItsOrder) {
    const ScriptReading reading = read(
        "    bg_zclear\n"                                     // 1: before any part
        "part 0 at 0\n"                                       // 2
        "part 1 at 1\n"                                       // 3
        "    kel_hypercub \"x\" as cube\n"                    // 4: unknown effect
        "    track cube shrink sine(0.5, 0.5, 2) for 4\n"     // 5: its slot's line is left out: no report
        "    track cube shrinkk sine(0.5, 0.5, 2) for 4\n"    // 6: not checked either
        "    bg_texture \"./data/gone.jpg\"\n"                // 7: a missing file
        "part 2 at 0.5\n"                                     // 8: out of order
        "    kel_champi \"./data/card.jpg\"\n"                // 9: in the part left out
        "part 3 at 3\n"                                       // 10
        "    fx_whiteflash \"1\" as\n");                      // 11: no slot name
    EXPECT_EQ(messages(reading),
              (std::vector<std::string>{
                  "s.txt:1:5: a step before the first part: begin with \"part NUMBER at SECONDS\"",
                  "s.txt:4:5: unknown effect \"kel_hypercub\" (did you mean \"kel_hypercube\"?)",
                  "s.txt:7:17: cannot read \"./data/gone.jpg\": no such file",
                  "s.txt:8:11: part 2 starts at 0.5 s, before part 1 at 1 s: parts are written in the order they play",
                  "s.txt:11:25: expected a slot's name after \"as\", found the end of the line",
              }));
    EXPECT_FALSE(reading.playable());
    // What read well is kept: parts 0, 1 and 3, part 1 with its picture.
    ASSERT_EQ(reading.script.parts.size(), 3u);
    EXPECT_EQ(reading.script.parts[1].steps.size(), 1u);
    EXPECT_EQ(reading.script.parts[2].part, 3);
    EXPECT_TRUE(reading.script.parts[2].steps.empty());

    // Only files missing: it plays, as missing pictures do.
    EXPECT_TRUE(read("part 0 at 0\n    bg_texture \"./data/gone.jpg\"\n").playable());
}

// A part left out for its own mistake takes with it the parts that last
// until it, told once: every part kept ends at a part kept.
TEST(ScriptReader, APartLeftOutTakesThePartsThatLastUntilIt) {
    const ScriptReading reading = read(
        "part 0 at 0 until part 2\n"  // 1: until a part left out
        "part 1 at 1 until part 2\n"  // 2: the same
        "part 2 at 2 until part 9\n"  // 3: no part 9
        "part 3 at 3\n");             // 4
    EXPECT_EQ(messages(reading), std::vector<std::string>{"s.txt:3:24: no part 9 in the script"});
    ASSERT_EQ(reading.script.parts.size(), 1u);
    EXPECT_EQ(reading.script.parts[0].part, 3);
    EXPECT_EQ(reading.script.parts[0].endPart, 3);
}

TEST(ScriptReader, HardLimits) {
    // Past the size a script may have, nothing is read.
    const ScriptReading big = read(std::string(kMaxScriptBytes + 1, '#'));
    ASSERT_EQ(big.errors.size(), 1u);
    EXPECT_EQ(big.errors[0].kind, ScriptError::Kind::Unreadable);
    EXPECT_EQ(big.errorText(0), "s.txt: larger than the 1 MiB a script may be");
    EXPECT_TRUE(big.script.empty());

    // Parts past the limit are reported once and left out; mistakes past
    // theirs are counted.
    std::string text;
    for (size_t i = 0; i < kMaxScriptParts + 5; ++i) text += "part " + std::to_string(i) + " at " + std::to_string(i) + "\n";
    for (int i = 0; i < 150; ++i) text += "part 1 at 1\n";
    const ScriptReading many = read(text);
    EXPECT_EQ(many.script.parts.size(), kMaxScriptParts);
    ASSERT_EQ(many.errors.size(), kMaxScriptErrors);
    EXPECT_EQ(many.errorText(0), "s.txt:1001:1: more than 1000 parts: the rest is left out");
    EXPECT_EQ(many.moreErrors, 51);
    EXPECT_EQ(many.mistakes, 151);
    // A file of nothing but mistakes: the first hundred, and how many more.
    std::string wrong;
    for (int i = 0; i < 3000; ++i) wrong += "?\n";
    const ScriptReading all = read(wrong);
    ASSERT_EQ(all.errors.size(), kMaxScriptErrors);
    EXPECT_EQ(all.errors.back().line, 100);
    EXPECT_EQ(all.moreErrors, 2900);
    EXPECT_EQ(all.mistakes, 3000);

    // A long line of one name is not a name.
    EXPECT_EQ(read("part 0 at 0\n" + std::string(200, 'a') + "\n").errorText(0),
              "s.txt:2:1: a name longer than 64 characters");
}

TEST(ScriptReader, NearestNameIsALikelyTypo) {
    const std::vector<std::string> names = {"shrink", "next_corner", "fade_inner", "fade_outer", "zoom"};
    EXPECT_EQ(nearestName("shrnk", names), "shrink");
    EXPECT_EQ(nearestName("SHRINKK", names), "shrink");
    EXPECT_EQ(nearestName("fade_iner", names), "fade_inner");
    EXPECT_EQ(nearestName("zomo", names), "zoom");  // two neighbours swapped
    EXPECT_EQ(nearestName("colour", names), "");
    EXPECT_EQ(nearestName("shrink", names), "");  // the name itself is no suggestion
    EXPECT_TRUE(sameName("Kel_Champi", "kel_champi"));
    EXPECT_FALSE(sameName("kel_champ", "kel_champi"));
    // Only ASCII letters fold: no locale's rules (a dotless i is not an i).
    EXPECT_FALSE(sameName("\xC4\xB1", "I"));
}

}  // namespace
