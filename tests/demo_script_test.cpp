// The demo's script and frame step, without a screen: the real Demo and the
// production's script as authored (demo/script.txt), with every effect type
// registered under its standard name as a recording stand-in, a plain
// 800x600 driver and a stand-in clock. What the script holds is checked
// against the production as it has always played.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/standard_effects.h"
#include "meshfx/camera_effect.h"
#include "tests/support/authored_script.h"

namespace {

// The state a RecordingEffect keeps about itself; tests read it back through rec() to see how the
// demo created, set up and drew each effect.
struct Recorded {
    std::string type;  // the registered name of the factory that made it
    std::string parameters;
    // Every setParam call as (id, value) in call order, so params.back() is the latest value a
    // track wrote.
    std::vector<std::pair<int32_t, float>> params;
    int renders = 0;
};

// Records instead of drawing: init keeps the parameter string and always returns Ok, so preload
// never fails on an effect, and render only counts calls.
class RecordingEffect : public Effect {
public:
    explicit RecordingEffect(const char* type) { record.type = type; }
    ErrorCode init(const char* parameters) override {
        record.parameters = parameters;
        return Ok;
    }
    void setParam(int32_t id, float value) override { record.params.push_back({id, value}); }
    void render(float) override { ++record.renders; }
    Recorded record;
};

class RecordingFactory : public EffectFactory {
public:
    using EffectFactory::EffectFactory;
    // The effect is tagged with the factory's own registered name, so the recorded type shows
    // which factory the script's name resolved to, not how the script spelled it.
    Effect* create() override { return new RecordingEffect(name); }
};

// The demo with a stand-in clock; its end is a quit request to the
// fixture's Os.
class ScriptedDemo : public Demo {
public:
    std::deque<int32_t> readings;  // consumed one per clock read, then ms
    int32_t ms = 0;

    // Sets the clock and runs one update step; while readings is empty every clock read in that
    // step returns position.
    void at(int32_t position) {
        ms = position;
        update();
    }

protected:
    // Pops the front reading and also stores it in ms, so once the queue runs out the last reading
    // keeps coming back.
    int32_t clockMs() override {
        if (readings.empty()) return ms;
        ms = readings.front();
        readings.pop_front();
        return ms;
    }
};

class DemoScript : public ::testing::Test {
protected:
    // A throwaway standard registry supplies only the names; each gets a RecordingFactory in the
    // demo's registry, so every type the script names resolves to a recorder. The script, part
    // table and preload must follow in that order.
    void SetUp() override {
        driver.width = 800;
        driver.height = 600;
        currentDriver = &driver;
        EffectRegistry standard;
        registerStandardEffects(standard);
        for (uint32_t i = 0; i < standard.count(); ++i)
            demo.registry.registerEffect(new RecordingFactory(standard.factory(i)->name));
        demo.useScript(test::authoredScript());
        demo.buildPartTable();
        demo.preload();
        // Snapshot of the pool in creation order; indexOf relies on it because layers take effects
        // out of the pool as parts fire, as the final createEffect check in the whole-table test
        // shows.
        poolVector.assign(demo.pool.begin(), demo.pool.end());
    }
    // Clears the global pointer so no later test sees this fixture's driver, which is destroyed
    // with the fixture.
    void TearDown() override { currentDriver = nullptr; }

    // The static_cast holds only because SetUp registered nothing but RecordingFactory instances
    // in the demo's registry.
    static const Recorded& rec(const Effect* e) { return static_cast<const RecordingEffect*>(e)->record; }
    // Linear search in the preload snapshot; gives -1 for null or for any effect not created by
    // preload.
    int indexOf(const Effect* e) const {
        for (size_t i = 0; i < poolVector.size(); ++i)
            if (poolVector[i] == e) return int(i);
        return -1;
    }
    // Pool indices of the current layers, in layer order, for comparing with range().
    std::vector<int> layerIndices() const {
        std::vector<int> out;
        for (const Layer& l : demo.layers) out.push_back(indexOf(l.effect));
        return out;
    }
    // The effect the script's slot holds now.
    Effect* slot(const char* name) const {
        // Looks the name up in the script's slot list and returns the production's effect at that
        // position, or nullptr if the production holds fewer slots than the script names; an
        // unknown name fails the test.
        const std::vector<std::string>& names = demo.script().slots;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return i < demo.production.slots.size() ? demo.production.slots[i] : nullptr;
        ADD_FAILURE() << "no slot " << name;
        return nullptr;
    }
    // Inclusive at both ends: range(0, 9) gives the ten values 0 to 9.
    static std::vector<int> range(int first, int last) {
        std::vector<int> out;
        for (int i = first; i <= last; ++i) out.push_back(i);
        return out;
    }
    // Rounds seconds up to whole milliseconds and adds one, so the clock lies past a part's float
    // time whatever rounding the float carries: msAt(6.5f) is 6501.
    static int32_t msAt(float seconds) { return int32_t(std::ceil(double(seconds) * 1000.0)) + 1; }

    Os os;  // hears the demo's quit request
    Driver driver;
    ScriptedDemo demo;
    std::vector<Effect*> poolVector;
};

// Left and right are fractions of the width, bottom and top of the height, each truncated:
// 0.028*800 = 22.4 gives 22, 0.0375*600 = 22.5 gives 22, 0.833*600 = 499.8 gives 499. A zero-sized
// screen gives all zeros.
TEST(DemoScreenRect, TruncatedProductsOfTheScreenSize) {
    struct Case {
        ScreenRect rect;
        const char* text;
    };
    const Case cases[] = {
        {{0, 1, 0, 1}, "0 800 0 600"},
        {{0.028f, 0.1875f, 0.0375f, 0.25f}, "22 150 22 150"},  // 22.4 and 22.5 truncate
        {{0, 0.5f, 0.5f, 1}, "0 400 300 600"},                 // top-left quarter
        {{0.5f, 1, 0, 0.5f}, "400 800 0 300"},                 // bottom-right quarter
        {{0.57f, 0.945f, 0.5f, 0.833f}, "456 756 300 499"},
    };
    for (const Case& c : cases) EXPECT_EQ(screenRect(c.rect, 800, 600), c.text);
    EXPECT_EQ(screenRect({0, 1, 0, 1}, 0, 0), "0 0 0 0");
}

// Uses a bare demo without preload; the part table alone comes from buildPartTable, so no registry
// or driver is needed.
TEST(DemoPartTable, ThePartsInTableOrderAtTheirFloatTimes) {
    ScriptedDemo demo;
    demo.useScript(test::authoredScript());
    demo.buildPartTable();
    std::vector<std::pair<int32_t, float>> got;
    for (const PartTrigger& p : demo.partTable) {
        EXPECT_FALSE(p.fired);
        got.push_back({p.part, p.time});
    }
    const std::vector<std::pair<int32_t, float>> expected = {
        {0, 0.0f},    {1, 6.5f},    {2, 10.0f},   {3, 13.0f},   {4, 18.0f},   {5, 20.0f},   {6, 26.0f},
        {7, 26.5f},   {8, 28.5f},   {9, 30.5f},   {10, 33.0f},  {11, 35.7f},  {12, 37.7f},  {13, 39.7f},
        {14, 41.7f},  {15, 44.5f},  {16, 45.0f},  {17, 47.7f},  {18, 50.7f},  {19, 52.7f},  {20, 55.12f},
        {21, 57.54f}, {22, 59.96f}, {23, 62.38f}, {24, 64.8f},  {25, 67.22f}, {26, 69.64f}, {27, 72.06f},
        {28, 74.48f}, {29, 76.9f},  {30, 79.0f},  {32, 830.4f}, {33, 832.5f},
    };
    EXPECT_EQ(got, expected);
    // Part 31 is absent from the table, and partStartTime reports 0 for it.
    EXPECT_EQ(demo.partStartTime(31), 0.0f);
}

TEST_F(DemoScript, PreloadCreatesTheScriptsEffectsInOrderAndAddsNothing) {
    // 108 effects, indices 0 to 107, all created before any part fires; layers and tracks stay
    // empty until the first step.
    ASSERT_EQ(poolVector.size(), 108u);
    for (Effect* e : poolVector) ASSERT_NE(e, nullptr);
    EXPECT_TRUE(demo.layers.empty());
    EXPECT_TRUE(demo.tracks.empty());
    EXPECT_EQ(demo.phase, Timeline::kPhaseRunning);

    struct Case {
        int index;
        const char* type;  // as registered: "kel_trans" finds "Kel_trans"
        const char* parameters;
    };
    const Case cases[] = {
        {0, "set_viewport", "0 800 0 600"},
        {1, "bg_zclear", ""},
        {2, "bg_texture", "./data/etoile-donuts/bgmap.jpg"},
        {4, "set_viewport", "0 400 300 600"},
        {5, "set_camera", "120 0 ./data/etoile-donuts/camera_line_droit2.spl "},
        {6, "vorn_mesh", "FFFFFFFF ./data/etoile-donuts/etoile-donuts.3ds "},
        {7, "set_viewport", "400 800 0 300"},
        {8, "set_camera", "120 0 ./data/etoile-donuts/camera_line_invert2.spl "},
        {11, "Kel_text", "./data/text/logo.jpg "},
        {20, "Kel_text", "./data/text/demo.jpg "},
        {21, "fx_whiteflash", "1"},
        {25, "set_viewport", "22 150 22 150"},
        {26, "Kel_trans", "-1.0 -1.0 800F0F80 "},
        {28, "Kel_trans", "1.0 1.0 80FF00FF "},
        {30, "kel_hypercube", "001F1F1F 001F1F1F 001F1F1F 1.0 2.0 0"},
        {32, "kel_hypercube", "3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 1"},
        {34, "fx_whiteflash", "1"},
        {41, "Kel_champi", "./data/champi/champi1.jpg"},
        {43, "bg_zclear", ""},
        {44, "set_viewport", "0 400 0 600"},
        {49, "kel_hypercube", "3F0000FF 2F007F3F 6F00005F 10.0 2.75 1"},
        {61, "kel_hypercube", "3F5F5F5F 2FFFFFFF 6F2F2F2F 10.0 2.75 1"},
        {66, "fx_lines", ""},
        {67, "fx_cubes", ""},
        {70, "Kel_text", "./data/text/Sgreets01.jpg "},
        {94, "Kel_text", "./data/text/Sgreets09.jpg "},
        {101, "set_camera", "120 0 ./data/etoile-donuts/camera_line_droit2.spl "},
        {102, "vorn_mesh_tour", "FF00FF00 ./data/champi/champiworld.3ds "},
        {105, "Kel_text", "./data/text/enjoy.jpg "},
        {106, "set_viewport", "0 800 0 600"},
        {107, "fx_blacksmousse", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(rec(poolVector[size_t(c.index)]).type, c.type);
        EXPECT_EQ(rec(poolVector[size_t(c.index)]).parameters, c.parameters);
    }
    // The slots hold the last effects the preload walk named in them.
    EXPECT_EQ(demo.script().slots, (std::vector<std::string>{"camera1", "camera2", "cube_a", "cube_b"}));
    EXPECT_EQ(indexOf(slot("camera1")), 101);
    EXPECT_EQ(indexOf(slot("camera2")), 8);
    EXPECT_EQ(indexOf(slot("cube_a")), 30);
    EXPECT_EQ(indexOf(slot("cube_b")), 61);
}

// Part 0 sits at 0 seconds, so the first step at 0 ms fires it; it adds no layer or track.
TEST_F(DemoScript, PartZeroFiresInTheFirstStepAndChangesNothing) {
    demo.at(0);
    EXPECT_TRUE(demo.partTable.front().fired);
    EXPECT_EQ(demo.currentPart, 0);
    EXPECT_TRUE(demo.layers.empty());
    EXPECT_TRUE(demo.tracks.empty());
    EXPECT_FALSE(std::next(demo.partTable.begin())->fired);
}

// 6500 ms equals part 1's 6.5 s and fires it, so the comparison includes equality; part 1 then
// adds pool effects 0 to 9 as layers.
TEST_F(DemoScript, PartOneFiresAt6500MsNotAt6499) {
    demo.at(0);
    demo.at(6499);
    EXPECT_EQ(demo.currentPart, 0);
    EXPECT_TRUE(demo.layers.empty());
    demo.at(6500);
    EXPECT_EQ(demo.currentPart, 1);
    EXPECT_EQ(layerIndices(), range(0, 9));
}

TEST_F(DemoScript, APartDueBetweenTheTwoPassesFiresInTheRenderPass) {
    demo.at(0);
    // update reads 6499 and fires nothing; render reads 6500 and fires part 1, so a part can fire
    // in either pass. Later reads keep returning 6500.
    demo.readings = {6499, 6500};
    demo.update();
    EXPECT_EQ(demo.currentPart, 0);
    demo.render();
    EXPECT_EQ(demo.currentPart, 1);
    EXPECT_EQ(demo.layers.size(), 10u);
    // Both passes draw every layer: the first layer of part 1 was drawn once
    // (in the render pass that added it).
    EXPECT_EQ(rec(poolVector[0]).renders, 1);
    // One more update and render each draw the layer, taking its count from 1 to 3.
    demo.update();
    demo.render();
    EXPECT_EQ(rec(poolVector[0]).renders, 3);
}

// Part 1's ten layers run from 6.5 to 26.5 s and end with part 7; part 2's three run from 10 to 13
// s and end with part 3, whose start time is 13 s.
TEST_F(DemoScript, AfterPartTwoTheLayersOfBothPartsAndOneTrackOnCameraTwo) {
    demo.at(0);
    demo.at(6500);
    demo.at(10000);
    EXPECT_EQ(demo.currentPart, 2);
    std::vector<int> expected = range(0, 9);
    for (int i : range(10, 12)) expected.push_back(i);
    EXPECT_EQ(layerIndices(), expected);
    int i = 0;
    for (const Layer& l : demo.layers) {
        SCOPED_TRACE(i);
        if (i < 10) {
            EXPECT_EQ(l.start, 6.5f);
            EXPECT_EQ(l.end, 26.5f);
            EXPECT_EQ(l.endPart, 7);
            EXPECT_EQ(l.normalized, i == 5 || i == 8);  // the two cameras follow progress
        } else {
            EXPECT_EQ(l.start, 10.0f);
            EXPECT_EQ(l.end, 13.0f);
            EXPECT_EQ(l.endPart, 3);
            EXPECT_EQ(l.normalized, i == 11);  // the title plate
        }
        ++i;
    }
    // Part 2's single track runs from its own start to the end of part 1's scene: 26.5 - 10 = 16.5
    // s.
    ASSERT_EQ(demo.tracks.size(), 1u);
    const ParamTrack& track = demo.tracks.front();
    EXPECT_EQ(track.effect, slot("camera2"));
    EXPECT_EQ(indexOf(slot("camera2")), 8);  // set again by part 1 as it fired
    EXPECT_EQ(indexOf(slot("camera1")), 5);
    EXPECT_EQ(track.paramId, 5);
    EXPECT_EQ(track.start, 10.0f);
    EXPECT_EQ(track.duration, 26.5f - 10.0f);
    auto* sine = dynamic_cast<const SineCurve*>(track.curve);
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(sine->offset, 0.5f);
    EXPECT_EQ(sine->amplitude, -0.5f);
    EXPECT_EQ(sine->frequency, 5.0f);
    // The track ran in the same step: the curve's value at 0.
    ASSERT_FALSE(rec(slot("camera2")).params.empty());
    // At progress 0 the written value equals the sine's offset, 0.5, and it was written in the
    // same step that added the track.
    EXPECT_EQ(rec(slot("camera2")).params.back(), (std::pair<int32_t, float>{CameraEffect::kZoomParam, 0.5f}));
}

// Part 3's track on camera1 lasts until part 4 at 18 s; at 18000 it ends and part 4's begins, so
// the count stays 2; at 20000 part 4's ends and part 5 adds none.
TEST_F(DemoScript, TitleTracksRunOnCameraOneUntilTheNextPart) {
    for (int32_t ms : {0, 6500, 10000, 13000}) demo.at(ms);
    ASSERT_EQ(demo.tracks.size(), 2u);
    const ParamTrack& part3 = demo.tracks.back();
    EXPECT_EQ(indexOf(part3.effect), 5);
    EXPECT_EQ(part3.paramId, 4);
    EXPECT_EQ(part3.duration, 18.0f - 13.0f);
    auto* trapezoid = dynamic_cast<const TrapezoidCurve*>(part3.curve);
    ASSERT_NE(trapezoid, nullptr);
    EXPECT_EQ(trapezoid->peak, 0.5f);
    demo.at(18000);
    ASSERT_EQ(demo.tracks.size(), 2u);  // part 3's ended with its value at 1.0; part 4's began
    EXPECT_EQ(demo.tracks.back().duration, 20.0f - 18.0f);
    EXPECT_EQ(dynamic_cast<const TrapezoidCurve*>(demo.tracks.back().curve)->peak, 0.25f);
    demo.at(20000);
    EXPECT_EQ(demo.tracks.size(), 1u);  // part 5 adds no track
}

TEST_F(DemoScript, PartEightAddsOneLayerAndTwoTracksWithTheirOwnCurves) {
    // Steps through each part up to 7; at 26.5 s part 1's layers end (endPart 7), leaving only
    // part 7's effects 22 to 33.
    for (float t : {0.0f, 6.5f, 10.0f, 13.0f, 18.0f, 20.0f, 26.0f, 26.5f}) demo.at(msAt(t));
    ASSERT_EQ(demo.currentPart, 7);
    EXPECT_EQ(layerIndices(), range(22, 33));  // part 7's scene alone
    const size_t tracksBefore = demo.tracks.size();
    // Part 8 adds effect 34, ending with part 9, and two 2 s tracks from 28.5 to 30.5 s on pool
    // effects 32 and 30, each given a separate curve object of the same shape.
    demo.at(msAt(28.5f));
    ASSERT_EQ(demo.currentPart, 8);
    std::vector<int> expected = range(22, 33);
    expected.push_back(34);
    EXPECT_EQ(layerIndices(), expected);
    EXPECT_EQ(demo.layers.back().endPart, 9);
    ASSERT_EQ(demo.tracks.size(), tracksBefore + 2);
    const ParamTrack& onB = *std::prev(demo.tracks.end(), 2);
    const ParamTrack& onA = demo.tracks.back();
    EXPECT_EQ(indexOf(onB.effect), 32);
    EXPECT_EQ(indexOf(onA.effect), 30);
    EXPECT_NE(onB.curve, onA.curve);
    for (const ParamTrack* t : {&onB, &onA}) {
        EXPECT_EQ(t->paramId, 3);
        EXPECT_EQ(t->duration, 2.0f);
        auto* trapezoid = dynamic_cast<const TrapezoidCurve*>(t->curve);
        ASSERT_NE(trapezoid, nullptr);
        EXPECT_EQ(trapezoid->peak, 1.0f);
        EXPECT_EQ(trapezoid->ramp, 0.5f);
    }
}

// The whole part table on the stand-in clock, the way the run loop calls
// the demo: every part fires once, the effects come back in the order they
// were created, tracks reach the members of their moment, and part 33
// asks to end the run in the step it fires, after its layers were drawn.
TEST_F(DemoScript, TheWholeTableFiresEveryPartAndHandsOutThePoolInOrder) {
    std::set<const Effect*> seen;
    std::vector<int> handedOut;
    std::vector<int32_t> firedParts;
    const Effect* part15Track = nullptr;
    const Effect* part17Track = nullptr;
    // A copy of the table, so the loop walks fixed entries while the demo marks its own as fired.
    const std::vector<PartTrigger> table(demo.partTable.begin(), demo.partTable.end());
    for (size_t i = 0; i < table.size(); ++i) {
        const PartTrigger& entry = table[i];
        SCOPED_TRACE(entry.part);
        if (entry.part == 33) {
            // msAt(832.5f) - 2 is 832499 ms, just under part 33's time, so the run must not end
            // yet.
            demo.at(msAt(entry.time) - 2);  // just before: nothing ends
            EXPECT_FALSE(os.quitRequested);
        }
        const size_t tracksBefore = demo.tracks.size();
        demo.at(msAt(entry.time));
        EXPECT_EQ(demo.currentPart, entry.part);
        firedParts.push_back(demo.currentPart);
        for (const Layer& l : demo.layers)
            if (seen.insert(l.effect).second) handedOut.push_back(indexOf(l.effect));
        // Keep the effect of the newest track only if this part added one; parts 15 and 17 should
        // drive the hypercubes at 49 and 61.
        if (entry.part == 15 && demo.tracks.size() > tracksBefore) part15Track = demo.tracks.back().effect;
        if (entry.part == 17 && demo.tracks.size() > tracksBefore) part17Track = demo.tracks.back().effect;
        if (entry.part == 32) {
            EXPECT_FALSE(os.quitRequested);
        }
    }
    for (const PartTrigger& p : demo.partTable) EXPECT_TRUE(p.fired) << p.part;
    // The table holds 33 entries: parts 0 to 30 plus 32 and 33.
    EXPECT_EQ(firedParts.size(), 33u);
    // Each pool effect first appeared as a layer exactly in creation order, 0 through 107, with
    // none skipped.
    EXPECT_EQ(handedOut, range(0, 107));
    EXPECT_EQ(demo.createEffect("bg_zclear", ""), nullptr);  // nothing left in the pool
    EXPECT_EQ(indexOf(part15Track), 49);
    EXPECT_EQ(indexOf(part17Track), 61);
    EXPECT_TRUE(os.quitRequested);
    EXPECT_EQ(os.exitStatus, 0);
    // Effects 106 and 107 became layers only in part 33's step, and that step drew them once
    // before the run ended.
    EXPECT_EQ(rec(poolVector[106]).renders, 1);  // part 33's layers, drawn once
    EXPECT_EQ(rec(poolVector[107]).renders, 1);
    for (const Layer& l : demo.layers) EXPECT_EQ(l.endPart, 33);
}

TEST_F(DemoScript, PartThirtyTwoAddsAndRemovesNothing) {
    for (const PartTrigger& p : std::vector<PartTrigger>(demo.partTable.begin(), demo.partTable.end())) {
        if (p.part == 32) break;
        demo.at(msAt(p.time));
    }
    // 830000 ms falls between part 30 at 79 s and part 32 at 830.4 s, so part 30 is still current.
    demo.at(830000);
    ASSERT_EQ(demo.currentPart, 30);
    const std::vector<int> before = layerIndices();
    const size_t tracksBefore = demo.tracks.size();
    demo.at(830400);
    EXPECT_EQ(demo.currentPart, 32);
    EXPECT_EQ(layerIndices(), before);
    EXPECT_EQ(demo.tracks.size(), tracksBefore);
    EXPECT_FALSE(os.quitRequested);
}

TEST_F(DemoScript, PollNeverEndsTheRun) {
    // poll with a null argument returns false both before and after the first step.
    EXPECT_FALSE(demo.poll(nullptr));
    demo.at(0);
    EXPECT_FALSE(demo.poll(nullptr));
}

TEST_F(DemoScript, ShutdownClearsTheRegistryAndAsksForNothing) {
    demo.at(0);
    // shutdown empties the registry without asking the Os to quit.
    demo.shutdown();
    EXPECT_EQ(demo.registry.count(), 0u);
    EXPECT_FALSE(os.quitRequested);
}

TEST(DemoFiles, EveryFileOnceMusicLoadingPictureAndScriptFirst) {
    const std::vector<std::string> files = productionFiles(test::authoredScript());
    // The music, loading picture and script come first, then the script's first data file; the
    // list has no duplicates and matches the expected set exactly.
    ASSERT_GE(files.size(), 4u);
    EXPECT_EQ(files[0], "./data/qv3.mp3");
    EXPECT_EQ(files[1], "./data/loading.jpg");
    EXPECT_EQ(files[2], "./data/script.txt");
    EXPECT_EQ(files[3], "./data/etoile-donuts/bgmap.jpg");
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), files.size());
    const std::set<std::string> expected = {
        "./data/qv3.mp3", "./data/loading.jpg", "./data/script.txt", "./data/etoile-donuts/bgmap.jpg",
        "./data/etoile-donuts/camera_line_droit2.spl", "./data/etoile-donuts/camera_line_invert2.spl",
        "./data/etoile-donuts/etoile-donuts.3ds", "./data/text/logo.jpg", "./data/text/velmora.jpg",
        "./data/text/presents.jpg", "./data/text/demo.jpg", "./data/Hypercube/bgmap.jpg",
        "./data/champi/champi1.jpg", "./data/cubes/bgmap.jpg", "./data/text/Sgreets01.jpg",
        "./data/text/Sgreets02.jpg", "./data/text/Sgreets03.jpg", "./data/text/Sgreets04.jpg",
        "./data/text/Sgreets05.jpg", "./data/text/Sgreets06.jpg", "./data/text/Sgreets07.jpg",
        "./data/text/Sgreets08.jpg", "./data/text/Sgreets09.jpg", "./data/champi/champiworld.3ds",
        "./data/text/enjoy.jpg",
    };
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), expected);
}

}  // namespace
