// Whether the next pass paints over the whole frame: the cell analysis of
// footprints, and the timeline's view of its layers, its tracks and the
// parts about to fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/overdraw.h"
#include "demo/timeline.h"

namespace {

using Kind = Footprint::Kind;

Footprint viewport(int32_t x, int32_t y, int32_t w, int32_t h) { return {Kind::Viewport, x, y, w, h}; }
const Footprint kClear{Kind::ClearsDepth};
const Footprint kCovers{Kind::Covers};
const Footprint kCoversCleared{Kind::CoversOverClearedDepth};
const Footprint kUnknown{Kind::Unknown};
const Footprint kNone{Kind::None};

TEST(Overdraw, Cases) {
    // The frame is 201 x 151: halves and quarters as the script's rectangles
    // truncate them.
    const Footprint full = viewport(0, 0, 201, 151);
    const Footprint left = viewport(0, 0, 100, 151), right = viewport(100, 0, 101, 151);
    struct Case {
        const char* what;
        std::vector<Footprint> steps;
        bool paints;
    };
    const Case cases[] = {
        {"nothing drawn", {}, false},
        {"background, depth cleared", {full, kClear, kCovers}, true},
        {"background, depth cleared after it", {full, kCovers, kNone, kClear, kUnknown}, true},
        {"background, depth never cleared", {full, kCovers}, false},
        {"meshes over a background, depth never cleared", {full, kCovers, kUnknown}, false},
        {"anything before the background", {kClear, full, kUnknown, kCovers}, true},
        {"background where the viewport is not known", {kClear, kCovers}, false},
        {"background on the left half only", {kClear, left, kCovers}, false},
        {"backgrounds on both halves", {kClear, left, kCovers, right, kCovers}, true},
        {"cards on both halves", {kClear, left, kCoversCleared, right, kCoversCleared}, true},
        {"cards on four quarters",
         {kClear, viewport(0, 0, 100, 75), kCoversCleared, viewport(100, 0, 101, 75), kCoversCleared,
          viewport(0, 75, 100, 76), kCoversCleared, viewport(100, 75, 101, 76), kCoversCleared},
         true},
        {"a card over depth another layer wrote", {kClear, full, kUnknown, kCoversCleared}, false},
        {"a card where depth was never cleared", {full, kCoversCleared}, false},
        {"a viewport past the frame's edges", {kClear, viewport(-10, -10, 300, 300), kCovers}, true},
        {"an empty viewport", {kClear, viewport(50, 50, 0, 0), kCovers}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(paintsOver(c.steps, nullptr, 201, 151), c.paints) << c.what;

    // The viewport the earlier pass left.
    std::vector<Footprint> steps{kClear, kCovers};
    EXPECT_TRUE(paintsOver(steps, &full, 201, 151));
    EXPECT_FALSE(paintsOver(steps, &left, 201, 151));
    EXPECT_FALSE(paintsOver(steps, &full, 0, 0));
}

// An effect that claims what it is told to.
class StubEffect : public Effect {
public:
    explicit StubEffect(Footprint f) : claim(f) {}
    void setParam(int32_t, float) override {}
    void render(float) override {}
    Footprint footprint() const override { return claim; }
    Footprint claim;
};

// Part 1 draws a background over the whole 100 x 100 frame; part 2 (at
// 10 s, ending part 1's layers) draws only an overlay; part 3 (at 20 s)
// starts a track on part 1's background.
class TwoScenes : public Timeline {
public:
    TwoScenes() {
        addPart(0.0f, 1);
        addPart(10.0f, 2);
        addPart(20.0f, 3);
        addPart(30.0f, 4);
    }
    void onPartStart(float start, int32_t part) override {
        if (part == 1) {
            setLayerTemplate(start, 2);
            for (Effect* e : {&full, &clear, &background}) addLayer(e, false);
        }
        if (part == 2) {
            setLayerTemplate(start, 4);
            addLayer(&overlay, false);
        }
        if (part == 3) addTrack(&background, new LinearCurve(0, 1), 51, start, 1.0f);
    }
    StubEffect full{{Kind::Viewport, 0, 0, 100, 100}}, clear{{Kind::ClearsDepth}}, background{{Kind::Covers}},
        overlay{{Kind::Unknown}};
};

TEST(Overdraw, TheTimelineLooksAtItsLayersTracksAndTheNextPart) {
    TwoScenes timeline;
    timeline.preload();
    timeline.advance(5.0f);
    const float horizon = Timeline::kPaintOverHorizon;
    EXPECT_EQ(timeline.paintedOverUntil(5.0f, 100, 100), 5.0f + horizon);
    // Part 2's layers alone paint nothing over: a next pass from 10 s on can
    // show what this one drew.
    EXPECT_EQ(timeline.paintedOverUntil(10.0f - horizon * 0.5f, 100, 100), 10.0f);
    EXPECT_EQ(timeline.paintedOverUntil(10.0f - horizon * 1.5f, 100, 100), 10.0f - horizon * 0.5f);
}

TEST(Overdraw, AnAnimatedBackgroundDoesNotCount) {
    TwoScenes timeline;
    timeline.partTable.back().time = 100.0f;  // part 4 far away
    std::next(timeline.partTable.begin())->time = 50.0f;  // part 2 after part 3
    timeline.preload();
    timeline.advance(5.0f);
    EXPECT_GT(timeline.paintedOverUntil(5.0f, 100, 100), 5.0f);
    // Part 3's track is about to start on the background.
    EXPECT_EQ(timeline.paintedOverUntil(19.5f, 100, 100), 20.0f);
    timeline.advance(20.0f);
    EXPECT_LT(timeline.paintedOverUntil(20.0f, 100, 100), 20.0f);
    timeline.advance(21.5f);  // the track has ended
    EXPECT_GT(timeline.paintedOverUntil(21.5f, 100, 100), 21.5f);
}

}  // namespace
