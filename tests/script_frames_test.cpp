// The production read from data/script.txt plays the same frames, byte
// for byte, as the compiled script it replaced. That script's tables are
// kept here, as they were, with the walk that played them: both play in a
// child each, from the same data and at the same moments (a few dozen in
// every part, each part's first moment coming due between the two passes
// of a frame), and the presented frames' hashes must agree. Where the
// frames come from the same files, a picture or a scene that other work
// changes changes both alike.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "demo/curves.h"
#include "demo/demo.h"
#include "fx/hypercube_effect.h"
#include "meshfx/camera_effect.h"
#include "tests/support/authored_script.h"
#include "tests/support/production_child.h"
#include "tests/support/test_support.h"

namespace compiled {

// The compiled script's own types, as they were.
enum class Slot : uint8_t { None, Camera1, Camera2, CubeA, CubeB };

struct Shape {
    CurveKind kind = CurveKind::Linear;
    float a = 0.0f, b = 0.0f, c = 0.0f;
};

struct Step {
    enum class Kind : uint8_t { Effect, Track };
    Kind kind = Kind::Effect;
    const char* name = nullptr;
    const char* parameters = nullptr;  // null: the screen rect
    ScreenRect rect;
    LayerKind layer = LayerKind::None;
    Slot remember = Slot::None;
    Slot target = Slot::None;
    int32_t paramId = 0;
    Shape curve;
    float seconds = 0.0f;
    int32_t untilPart = -1;
};

struct Part {
    int32_t part;
    int32_t endPart;
    std::span<const Step> steps;
};

struct Time {
    int32_t part;
    float time;
};

using L = LayerKind;
using S = Slot;
using Cube = HypercubeEffect;
using Camera = CameraEffect;

constexpr ScreenRect rect(float a, float b, float c, float d) { return ScreenRect{a, b, c, d}; }

// An effect step with a parameter string.
constexpr Step fx(const char* name, const char* parameters, LayerKind layer, Slot remember = Slot::None) {
    Step s;
    s.kind = Step::Kind::Effect;
    s.name = name;
    s.parameters = parameters;
    s.layer = layer;
    s.remember = remember;
    return s;
}

// An effect step whose parameter string is the screen rect.
constexpr Step fx(const char* name, ScreenRect r, LayerKind layer) {
    Step s;
    s.kind = Step::Kind::Effect;
    s.name = name;
    s.rect = r;
    s.layer = layer;
    return s;
}

constexpr Shape sine(float offset, float amplitude, float frequency) {
    return Shape{CurveKind::Sine, offset, amplitude, frequency};
}
constexpr Shape trapezoid(float base, float peak, float width) {
    return Shape{CurveKind::Trapezoid, base, peak, width};
}
constexpr Shape linear(float from, float to) { return Shape{CurveKind::Linear, from, to, 0.0f}; }

// A track of a fixed duration in seconds.
constexpr Step track(Slot target, int32_t paramId, Shape curve, float seconds) {
    Step s;
    s.kind = Step::Kind::Track;
    s.target = target;
    s.paramId = paramId;
    s.curve = curve;
    s.seconds = seconds;
    return s;
}

// A track that lasts until the start of part untilPart.
constexpr Step trackUntil(Slot target, int32_t paramId, Shape curve, int32_t untilPart) {
    Step s = track(target, paramId, curve, 0.0f);
    s.untilPart = untilPart;
    return s;
}

constexpr Time kPartTable[] = {
    {0, 0.0f},    {1, 6.5f},    {2, 10.0f},   {3, 13.0f},   {4, 18.0f},   {5, 20.0f},   {6, 26.0f},
    {7, 26.5f},   {8, 28.5f},   {9, 30.5f},   {10, 33.0f},  {11, 35.7f},  {12, 37.7f},  {13, 39.7f},
    {14, 41.7f},  {15, 44.5f},  {16, 45.0f},  {17, 47.7f},  {18, 50.7f},  {19, 52.7f},  {20, 55.12f},
    {21, 57.54f}, {22, 59.96f}, {23, 62.38f}, {24, 64.8f},  {25, 67.22f}, {26, 69.64f}, {27, 72.06f},
    {28, 74.48f}, {29, 76.9f},  {30, 79.0f},  {32, 830.4f}, {33, 832.5f},
};

// Part 1: the star-and-donut scene, two split-screen cameras.
constexpr Step kPart1[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("bg_zclear", "", L::Plain),
    fx("bg_texture", "./data/etoile-donuts/bgmap.jpg", L::Plain),
    fx("fx_whiteflash", "3", L::Plain),
    fx("set_viewport", rect(0, 0.5f, 0.5f, 1), L::Plain),
    fx("set_camera", "120 0 ./data/etoile-donuts/camera_line_droit2.spl ", L::Progress, S::Camera1),
    fx("vorn_mesh", "FFFFFFFF ./data/etoile-donuts/etoile-donuts.3ds ", L::Plain),
    fx("set_viewport", rect(0.5f, 1, 0, 0.5f), L::Plain),
    fx("set_camera", "120 0 ./data/etoile-donuts/camera_line_invert2.spl ", L::Progress, S::Camera2),
    fx("vorn_mesh", "FFFFFFFF ./data/etoile-donuts/etoile-donuts.3ds ", L::Plain),
};

// Parts 2 to 5: title cards over part 1's scene.
constexpr Step kPart2[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("Kel_text", "./data/text/logo.jpg ", L::Progress),
    trackUntil(S::Camera2, Camera::kZoomParam, sine(0.5f, -0.5f, 5.0f), 7),
    fx("fx_whiteflash", "1", L::Plain),
};
constexpr Step kPart3[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("Kel_text", "./data/text/velmora.jpg ", L::Progress),
    trackUntil(S::Camera1, Camera::kTimeOffsetParam, trapezoid(0, 0.5f, 1.0f), 4),
    fx("fx_whiteflash", "1", L::Plain),
};
constexpr Step kPart4[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("Kel_text", "./data/text/presents.jpg ", L::Progress),
    trackUntil(S::Camera1, Camera::kTimeOffsetParam, trapezoid(0, 0.25f, 1.0f), 5),
    fx("fx_whiteflash", "1", L::Plain),
};
constexpr Step kPart5[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("Kel_text", "./data/text/demo.jpg ", L::Progress),
    fx("fx_whiteflash", "1", L::Plain),
};

// Part 7: the hypercube scene.
constexpr Step kPart7[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("bg_zclear", "", L::Plain),
    fx("bg_texture", "./data/Hypercube/bgmap.jpg", L::Plain),
    fx("set_viewport", rect(0.028f, 0.1875f, 0.0375f, 0.25f), L::Plain),
    fx("kel_trans", "-1.0 -1.0 800F0F80 ", L::Plain),
    fx("set_viewport", rect(0.043f, 0.164f, 0.732f, 0.9f), L::Plain),
    fx("kel_trans", "1.0 1.0 80FF00FF ", L::Plain),
    fx("set_viewport", rect(0.57f, 0.945f, 0.5f, 0.833f), L::Plain),
    fx("kel_hypercube", "001F1F1F 001F1F1F 001F1F1F 1.0 2.0 0", L::Plain, S::CubeA),
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("kel_hypercube", "3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 1", L::Plain, S::CubeB),
    fx("fx_whiteflash", "2", L::Plain),
};

// Parts 8 to 12: beats on the two hypercubes, each track with its own curve.
constexpr Step kPart8[] = {
    track(S::CubeB, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    track(S::CubeA, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    fx("fx_whiteflash", "1", L::Plain),
};
constexpr Step kPart9[] = {
    track(S::CubeB, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    track(S::CubeA, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    fx("fx_whiteflash", "1", L::Plain),
};
constexpr Step kPart10[] = {
    track(S::CubeB, Cube::kNextCornerParam, linear(1.0f, 1.0f), 1.0f),
    track(S::CubeA, Cube::kNextCornerParam, linear(1.0f, 1.0f), 1.0f),
    fx("fx_whiteflash", "1", L::Plain),
};
constexpr Step kPart11[] = {
    track(S::CubeB, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    track(S::CubeA, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    fx("fx_whiteflash", "1", L::Plain),
};
constexpr Step kPart12[] = {
    track(S::CubeB, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    track(S::CubeA, Cube::kShrinkParam, trapezoid(0, 1.0f, 1.0f), 2.0f),
    fx("fx_whiteflash", "1", L::Plain),
};

// Part 13: the spinning card.
constexpr Step kPart13[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("bg_zclear", "", L::Plain),
    fx("kel_champi", "./data/champi/champi1.jpg", L::Plain),
    fx("fx_whiteflash", "2", L::Plain),
};

// Part 15: two cards side by side, a blue hypercube over them.
constexpr Step kPart15[] = {
    fx("bg_zclear", "", L::Plain),
    fx("set_viewport", rect(0, 0.5f, 0, 1), L::Plain),
    fx("kel_champi", "./data/champi/champi1.jpg", L::Plain),
    fx("set_viewport", rect(0.5f, 1, 0, 1), L::Plain),
    fx("kel_champi", "./data/champi/champi1.jpg", L::Plain),
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("kel_hypercube", "3F0000FF 2F007F3F 6F00005F 10.0 2.75 1", L::Plain, S::CubeB),
    track(S::CubeB, Cube::kShrinkParam, sine(0.5f, 0.5f, 2.0f), 4.0f),
    fx("fx_whiteflash", "1", L::Plain),
};

// Part 17: four cards, a grey hypercube over them.
constexpr Step kPart17[] = {
    fx("bg_zclear", "", L::Plain),
    fx("set_viewport", rect(0, 0.5f, 0, 0.5f), L::Plain),
    fx("kel_champi", "./data/champi/champi1.jpg", L::Plain),
    fx("set_viewport", rect(0.5f, 1, 0, 0.5f), L::Plain),
    fx("kel_champi", "./data/champi/champi1.jpg", L::Plain),
    fx("set_viewport", rect(0, 0.5f, 0.5f, 1), L::Plain),
    fx("kel_champi", "./data/champi/champi1.jpg", L::Plain),
    fx("set_viewport", rect(0.5f, 1, 0.5f, 1), L::Plain),
    fx("kel_champi", "./data/champi/champi1.jpg", L::Plain),
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("kel_hypercube", "3F5F5F5F 2FFFFFFF 6F2F2F2F 10.0 2.75 1", L::Plain, S::CubeB),
    track(S::CubeB, Cube::kShrinkParam, sine(0.5f, 0.5f, 2.0f), 4.0f),
    fx("fx_whiteflash", "1", L::Plain),
};

// Part 19: the cube scene under the greetings.
constexpr Step kPart19[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("bg_zclear", "", L::Plain),
    fx("bg_texture", "./data/cubes/bgmap.jpg", L::Plain),
    fx("fx_lines", "", L::Plain),
    fx("fx_cubes", "", L::Plain),
    fx("fx_whiteflash", "2", L::Plain),
};

// Parts 20 to 28: greetings cards.
constexpr std::array<Step, 3> greetingsCard(const char* picture) {
    return {
        fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
        fx("Kel_text", picture, L::Progress),
        fx("fx_whiteflash", "1", L::Plain),
    };
}
constexpr auto kPart20 = greetingsCard("./data/text/Sgreets01.jpg ");
constexpr auto kPart21 = greetingsCard("./data/text/Sgreets02.jpg ");
constexpr auto kPart22 = greetingsCard("./data/text/Sgreets03.jpg ");
constexpr auto kPart23 = greetingsCard("./data/text/Sgreets04.jpg ");
constexpr auto kPart24 = greetingsCard("./data/text/Sgreets05.jpg ");
constexpr auto kPart25 = greetingsCard("./data/text/Sgreets06.jpg ");
constexpr auto kPart26 = greetingsCard("./data/text/Sgreets07.jpg ");
constexpr auto kPart27 = greetingsCard("./data/text/Sgreets08.jpg ");
constexpr auto kPart28 = greetingsCard("./data/text/Sgreets09.jpg ");

// Parts 29 and 30: the closing scene, up to the end.
constexpr Step kPart29[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("bg_zclear", "", L::Plain),
    fx("bg_texture", "./data/champi/champi1.jpg", L::Plain),
    fx("fx_whiteflash", "3", L::Plain),
    fx("set_viewport", rect(0, 0.5f, 0.5f, 1), L::Plain),
    fx("set_camera", "120 0 ./data/etoile-donuts/camera_line_droit2.spl ", L::Progress, S::Camera1),
    fx("vorn_mesh_tour", "FF00FF00 ./data/champi/champiworld.3ds ", L::Plain),
};
constexpr Step kPart30[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("bg_zclear", "", L::Plain),
    fx("Kel_text", "./data/text/enjoy.jpg ", L::Progress),
};

// Part 33: the last frame, drawn once before the process ends.
constexpr Step kPart33[] = {
    fx("set_viewport", rect(0, 1, 0, 1), L::Plain),
    fx("fx_blacksmousse", "2", L::Plain),
};

// part, end part, steps
constexpr Part kScript[] = {
    {1, 7, kPart1},     {2, 3, kPart2},     {3, 4, kPart3},     {4, 5, kPart4},     {5, 6, kPart5},
    {7, 13, kPart7},    {8, 9, kPart8},     {9, 10, kPart9},    {10, 11, kPart10},  {11, 12, kPart11},
    {12, 13, kPart12},  {13, 15, kPart13},  {15, 17, kPart15},  {17, 19, kPart17},  {19, 29, kPart19},
    {20, 21, kPart20},  {21, 22, kPart21},  {22, 23, kPart22},  {23, 24, kPart23},  {24, 25, kPart24},
    {25, 26, kPart25},  {26, 27, kPart26},  {27, 28, kPart27},  {28, 29, kPart28},  {29, 33, kPart29},
    {30, 33, kPart30},  {33, 33, kPart33},
};


}  // namespace compiled

namespace {

using compiled::Slot;

Curve* makeCurve(const compiled::Shape& shape) {
    switch (shape.kind) {
        case CurveKind::Linear: return new LinearCurve(shape.a, shape.b);
        case CurveKind::Trapezoid: return new TrapezoidCurve(shape.a, shape.b, shape.c);
        case CurveKind::Sine: return new SineCurve(shape.a, shape.b, shape.c);
    }
    return nullptr;
}

// The demo walking the compiled tables, as Demo::onPartStart did: the
// remembered effects in members of its own, the screen rects in the
// driver's pixels.
class CompiledDemo : public test::ListedClockDemo {
public:
    explicit CompiledDemo(std::vector<float> readings) : ListedClockDemo(std::move(readings)) {
        Script table;  // the part table alone: the steps are walked here
        for (const compiled::Time& entry : compiled::kPartTable) {
            ScriptPart part;
            part.part = entry.part;
            part.time = entry.time;
            table.parts.push_back(part);
        }
        useScript(std::move(table));
    }

    void onPartStart(float start, int32_t part) override {
        const compiled::Part* entry = nullptr;
        for (const compiled::Part& candidate : compiled::kScript)
            if (candidate.part == part) entry = &candidate;
        if (!entry) return;
        setLayerTemplate(start, entry->endPart);
        for (const compiled::Step& step : entry->steps) {
            if (step.kind == compiled::Step::Kind::Track) {
                const float duration = step.untilPart >= 0 ? partStartTime(step.untilPart) - start : step.seconds;
                addTrack(member(step.target), makeCurve(step.curve), step.paramId, start, duration);
                continue;
            }
            const std::string parameters = step.parameters
                                               ? std::string(step.parameters)
                                               : screenRect(step.rect, currentDriver->width, currentDriver->height);
            Effect* effect = createEffect(step.name, parameters.c_str());
            if (step.layer != LayerKind::None) addLayer(effect, step.layer == LayerKind::Progress);
            if (step.remember != Slot::None) member(step.remember) = effect;
        }
    }

private:
    Effect*& member(Slot slot) { return members_[size_t(slot)]; }
    Effect* members_[5] = {};
};

// A few dozen moments in every part, pass by pass: each part's first
// frame has it come due between the update pass and the render pass; the
// last part's frame ends the run.
std::vector<float> momentsInEveryPart() {
    constexpr int kPerPart = 24;
    std::vector<float> readings;
    auto frame = [&](float update, float render) {
        readings.push_back(update);
        readings.push_back(render);
    };
    const auto& table = compiled::kPartTable;
    const size_t parts = std::size(table);
    for (size_t i = 0; i + 1 < parts; ++i) {
        const float start = table[i].time, next = table[i + 1].time;
        frame(start > 0.0f ? start - 0.001f : start, start);
        for (int k = 1; k < kPerPart; ++k) {
            const float t = start + (next - start) * float(k) / float(kPerPart);
            frame(t, t);
        }
    }
    const float end = table[parts - 1].time;
    frame(end - 0.001f, end);
    frame(end + 0.05f, end + 0.05f);
    return readings;
}

}  // namespace

TEST(ScriptFrames, TheTextScriptPlaysTheFramesTheCompiledScriptPlayed) {
    test::TempDir dir;
    // The authored script, whatever data/script.txt a maker has made of it.
    test::linkData({"script.txt"});
    {
        std::FILE* out = std::fopen("data/script.txt", "wb");
        ASSERT_NE(out, nullptr);
        const std::string text = test::authoredScriptText();
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    const std::vector<float> readings = momentsInEveryPart();
    const std::vector<std::string> compiledFrames =
        test::presentedFrames([&] { return std::make_unique<CompiledDemo>(readings); });
    const std::vector<std::string> textFrames =
        test::presentedFrames([&] { return std::make_unique<test::ListedClockDemo>(readings); });
    // Two loading frames, a frame a moment but the last part's second, and
    // the hidden passes' line.
    ASSERT_EQ(compiledFrames.size(), 2 + readings.size() / 2);
    ASSERT_EQ(textFrames.size(), compiledFrames.size());
    size_t differing = 0;
    for (size_t i = 0; i < textFrames.size(); ++i)
        if (textFrames[i] != compiledFrames[i] && ++differing <= 5)
            ADD_FAILURE() << "presented frame " << i << " differs";
    EXPECT_EQ(differing, 0u);
    // The pictures differ from moment to moment: the frames show the show.
    std::set<std::string> distinct(textFrames.begin(), textFrames.end());
    EXPECT_GT(distinct.size(), textFrames.size() / 2);
}
