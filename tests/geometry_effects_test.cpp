// The hypercube, the square grid, the spinning card, the cube tunnel and the
// line fan, on the headless GL fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx/geometry_effects.h"
#include "fx/hypercube_effect.h"
#include "demo/timeline.h"
#include "fx/pace.h"
#include "fx/random.h"
#include "platform/opengl.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/test_support.h"

namespace {

using test::Rgba;

void expectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The bounding box of every pixel that is not the cleared black.
struct Extent {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
    int height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
};
Extent drawnExtent(const test::GlFixture& gl) {
    Extent e;
    std::vector<Rgba> all = gl.pixels();
    for (int y = 0; y < gl.height(); ++y) {
        for (int x = 0; x < gl.width(); ++x) {
            const Rgba& c = all[size_t(y * gl.width() + x)];
            if (c.r || c.g || c.b) {
                e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
            }
        }
    }
    return e;
}

void writeWhiteJpeg(const char* path) {
    std::vector<uint8_t> rgb(16 * 16 * 3, 255);
    ASSERT_TRUE(test::writeJpeg(path, 16, 16, rgb));
}

}  // namespace

// ---- hypercube

TEST(Hypercube, InitialFigureAndStoredPhases) {
    test::GlFixture gl(160, 120);
    ASSERT_TRUE(gl.ok());
    HypercubeEffect fx;
    ASSERT_EQ(fx.init("3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 1"), Ok);
    EXPECT_EQ(fx.innerColour, 0x3FFF0000u);
    EXPECT_EQ(fx.outerColour, 0x2FFF7F00u);
    EXPECT_EQ(fx.lineColour, 0x6FFFFF00u);
    EXPECT_EQ(fx.pointSize, 10.0f);
    EXPECT_EQ(fx.lineWidth, 2.75f);
    EXPECT_EQ(fx.mode, 1);
    EXPECT_EQ(fx.size, 1.0f);
    expectVector(fx.axis, 1, 1, 1, 0);
    // (-cos(-1), -cos(-1), -sin(-1)) for the first render.
    expectVector(fx.innerCentre(), -0.5403f, -0.5403f, 0.8415f);
    gl.clear(0, 0, 0);
    fx.render(0.25f);
    EXPECT_FLOAT_EQ(fx.phaseX, 1.6f);
    EXPECT_FLOAT_EQ(fx.phaseY, 1.6f);
    EXPECT_FLOAT_EQ(fx.phaseZ, 1.6f);
    expectVector(fx.innerCentre(), -std::cos(1.6f), -std::cos(1.6f), -std::sin(1.6f));
    // A rehearsal draws but keeps the phases for the next render.
    fx.rehearse(0.75f);
    EXPECT_FLOAT_EQ(fx.phaseX, 1.6f);
    EXPECT_FLOAT_EQ(fx.phaseY, 1.6f);
    EXPECT_FLOAT_EQ(fx.phaseZ, 1.6f);
    // "%i" takes hexadecimal and octal notations too.
    HypercubeEffect hex;
    hex.init("0 0 0 1 1 0x10");
    EXPECT_EQ(hex.mode, 16);
}

TEST(Hypercube, AxisWalksTheCornerTable) {
    HypercubeEffect fx;
    fx.init("001F1F1F 001F1F1F 001F1F1F 1.0 2.0 0");
    const float corners[8][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1},
                                 {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}};
    for (int step = 1; step <= 8; ++step) {
        fx.setParam(HypercubeEffect::kNextCornerParam, 0.99f);  // only exactly 1.0 steps
        fx.setParam(HypercubeEffect::kNextCornerParam, 1.0f);
        int index = step % 8;
        EXPECT_EQ(fx.cornerIndex, index);
        expectVector(fx.axis, corners[index][0], corners[index][1], corners[index][2], 0);
    }
}

// The axis stepped once per call on the reference display: a call now
// steps by the renders' worth of time it stands for, however that time is
// cut into calls.
TEST(Hypercube, AxisStepsWithTheTimeTheValueIsHeld) {
    struct Case {
        int callsPerSecond;
        double seconds;
        int corner;  // (steps rounded to the nearest) mod 8
    } cases[] = {{60, 1.0, 0}, {144, 1.0, 0}, {1000, 1.0, 0}, {60, 0.5, 4}, {144, 0.25, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callsPerSecond);
        HypercubeEffect fx;
        fx.init("001F1F1F 001F1F1F 001F1F1F 1.0 2.0 0");
        const int calls = int(c.seconds * c.callsPerSecond + 0.5);
        for (int n = 0; n < calls; ++n) {
            ParamSeconds pace(1.0 / c.callsPerSecond);
            fx.setParam(HypercubeEffect::kNextCornerParam, 1.0f);
        }
        {
            ParamSeconds none(0.0);  // a call that stands for no time
            fx.setParam(HypercubeEffect::kNextCornerParam, 1.0f);
        }
        EXPECT_EQ(fx.cornerIndex, c.corner);
    }
}

TEST(Hypercube, ColourRotationsAndAlphaSteps) {
    HypercubeEffect fx;
    fx.init("3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 1");
    fx.setParam(HypercubeEffect::kTurnColoursParam, 0.04f);
    fx.setParam(HypercubeEffect::kTurnColoursParam, 0.05f);
    EXPECT_EQ(fx.innerColour, 0x3FFF0000u);
    fx.setParam(HypercubeEffect::kTurnColoursParam, 0.045f);
    EXPECT_EQ(fx.innerColour, 0x3FFFFF00u);
    EXPECT_EQ(fx.outerColour, 0x3FFF0000u);
    EXPECT_EQ(fx.lineColour, 0x6FFF7F00u);

    // A zero outer colour only exchanges inner and line red, green, blue.
    HypercubeEffect swap;
    swap.init("3F0000FF 00000000 6F00005F 10.0 2.75 1");
    swap.rotateColours();
    EXPECT_EQ(swap.innerColour, 0x3F00005Fu);
    EXPECT_EQ(swap.outerColour, 0u);
    EXPECT_EQ(swap.lineColour, 0x6F0000FFu);

    struct Case {
        int id;
        uint32_t start;
        float value;
        uint32_t after;
    } cases[] = {
        {HypercubeEffect::kFadeInnerParam, 0x5E123456, 0.5f, 0x5F123456},  // 94 -> 95
        {HypercubeEffect::kFadeInnerParam, 0x5F123456, 0.5f, 0x10123456},  // 95 -> 16
        {HypercubeEffect::kFadeInnerParam, 0x5E123456, 0.04f, 0x5E123456}, // not above 0.04
        {HypercubeEffect::kFadeOuterParam, 0x00ABCDEF, 1.0f, 0x01ABCDEF},
        {HypercubeEffect::kFadeOuterParam, 0x9900FF00, 1.0f, 0x1000FF00},
        {HypercubeEffect::kFadeLinesParam, 0xFE00FF00, 1.0f, 0xFF00FF00},
        {HypercubeEffect::kFadeLinesParam, 0xFF00FF00, 1.0f, 0x7F00FF00},  // 255 -> 127
    };
    for (const Case& c : cases) {
        HypercubeEffect h;
        h.init("0 0 0 1 1 0");
        uint32_t* target = c.id == 4 ? &h.innerColour : c.id == 5 ? &h.outerColour : &h.lineColour;
        *target = c.start;
        h.setParam(c.id, c.value);
        EXPECT_EQ(*target, c.after) << "id " << c.id << " from " << std::hex << c.start;
    }
    // Ids 2 and beyond 6 change nothing.
    HypercubeEffect same;
    same.init("3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 1");
    same.setParam(2, 1.0f);
    same.setParam(7, 1.0f);
    same.setParam(-1, 1.0f);
    EXPECT_EQ(same.innerColour, 0x3FFF0000u);
    EXPECT_EQ(same.size, 1.0f);
    EXPECT_EQ(same.cornerIndex, 0);
}

TEST(Hypercube, SizeScalesTheFigure) {
    test::GlFixture gl(400, 300);
    ASSERT_TRUE(gl.ok());
    HypercubeEffect fx;
    fx.init("001F1F1F 001F1F1F 00FFFFFF 1.0 1.0 0");
    gl.clear(0, 0, 0);
    fx.render(0);
    Extent full = drawnExtent(gl);
    // Mode 0 draws opaque: the alpha bytes of 0 do not hide anything.
    EXPECT_EQ(gl.pixel((full.x0 + full.x1) / 2, full.y0 + 3), (Rgba{0x1F, 0x1F, 0x1F, 255}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    fx.setParam(HypercubeEffect::kShrinkParam, 0.5f);
    EXPECT_EQ(fx.size, 0.5f);
    fx.phaseX = fx.phaseY = fx.phaseZ = -1.0f;
    gl.clear(0, 0, 0);
    fx.render(0);
    Extent half = drawnExtent(gl);
    EXPECT_NEAR(double(half.width()) / full.width(), 0.5, 0.05) << full.width() << " " << half.width();
    EXPECT_NEAR(double(half.height()) / full.height(), 0.5, 0.05);

    // Size 0 collapses each cube onto a point: only the joining lines
    // between the two points are left, no faces.
    fx.setParam(HypercubeEffect::kShrinkParam, 1.0f);
    EXPECT_EQ(fx.size, 0.0f);
    gl.clear(0, 0, 0);
    fx.render(0);
    Extent none = drawnExtent(gl);
    int drawn = 400 * 300 - gl.countNear({0, 0, 0, 255}, 0, 0, 400, 300, 0);
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, 2 * (none.width() + none.height()));
}

TEST(Hypercube, AdditiveModeAddsOntoThePicture) {
    test::GlFixture gl(160, 120);
    ASSERT_TRUE(gl.ok());
    HypercubeEffect fx;
    fx.init("80400000 00000000 00000000 1.0 1.0 1");
    gl.clear(0, 0, 0.5f);
    fx.render(0);
    // Inner faces add 0x40 * 128/255 of red; the blue below stays.
    Rgba centre = gl.pixel(80, 60);
    EXPECT_GT(centre.r, 20);
    EXPECT_NEAR(centre.b, 128, 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// ---- square grid

TEST(SquareGrid, PointsAfterInitAndAfterAParameter) {
    SquareGridEffect fx;
    ASSERT_EQ(fx.init("1.0 1.0 80FF00FF "), Ok);
    EXPECT_EQ(fx.speedX, 1.0f);
    EXPECT_EQ(fx.colour, 0x80FF00FFu);
    expectVector(fx.points[0], -12, -8, 0, 0);
    expectVector(fx.points[9], -10, -6, 0, 0);
    expectVector(fx.points[95], 10, 6, 0, 0);

    fx.setParam(0, 0.9f);
    fx.setParam(17, 0.5f);  // any id; only the last value counts
    expectVector(fx.points[9], 38, -6, 0);
    expectVector(fx.points[0], -12, 20, 0);
    expectVector(fx.points[1], -12, -6, 0, 0);
    expectVector(fx.points[8], -10, -8, 0, 0);  // odd column, even row

    SquareGridEffect slow;
    slow.init("-1.0 -1.0 800F0F80 ");
    slow.setParam(0, 0.25f);
    expectVector(slow.points[95], 10 - 24, 6, 0);
    expectVector(slow.points[80], 8, -8 - 14, 0);  // column 10, row 0
    expectVector(slow.points[94], 10, 4, 0, 0);       // odd column, even row
}

TEST(SquareGrid, SpinIsSharedWithinAProductionAndFollowsTheTimeShown) {
    test::GlFixture gl(160, 120);
    ASSERT_TRUE(gl.ok());
    ProductionState production, other;
    SquareGridEffect a, b, elsewhere;
    a.production = b.production = &production;
    elsewhere.production = &other;
    a.init("-1.0 -1.0 800F0F80 ");
    b.init("1.0 1.0 80FF00FF ");
    gl.clear(0, 0, 0);
    a.render(0);  // drawing turns nothing
    EXPECT_EQ(a.spinAngle(), 0.0);
    // One reference render's worth (1/120 s) turns 2.4 degrees, whichever
    // instance was shown; no time, or time running back, turns nothing.
    a.elapse(1.0 / 120.0);
    EXPECT_NEAR(b.spinAngle(), 2.4, 1e-9);
    b.elapse(1.0 / 120.0);
    b.elapse(0.0);
    b.elapse(-1.0);
    EXPECT_NEAR(a.spinAngle(), 4.8, 1e-9);
    a.elapse(1.25);  // 360 degrees more
    EXPECT_NEAR(a.spinAngle(), 4.8, 1e-9);
    // A grid of another production turns on its own.
    EXPECT_EQ(elsewhere.spinAngle(), 0.0);
    elsewhere.elapse(1.0 / 120.0);
    EXPECT_NEAR(a.spinAngle(), 4.8, 1e-9);
    // Something is drawn, and blending is off again afterwards.
    EXPECT_NE(gl.pixel(80, 60), (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// A grid layer shown from 0.25 s to 1.25 s, stepped at a number of frames a
// second with two passes a frame (the second at the same time): the spin
// after it depends on the second it was shown, not on the rate.
TEST(SquareGrid, SpinAfterOneSecondIsTheSameAtAnyRate) {
    test::GlFixture gl(80, 60);
    ASSERT_TRUE(gl.ok());
    std::vector<double> angles;
    for (int rate : {60, 72, 144, 1000}) {
        SCOPED_TRACE(rate);
        struct GridTimeline : Timeline {
            void onPartStart(float start, int32_t part) override {
                if (part != 1) return;
                Effect* grid = createEffect("grid", "1.0 1.0 80FF00FF ");
                setLayerTemplate(start, 2);
                addLayer(grid, false);
            }
        } timeline;
        timeline.registry.registerEffect(new EffectFactoryOf<SquareGridEffect>("grid"));
        timeline.addPart(0.25f, 1);
        timeline.addPart(1.25f, 2);
        timeline.preload();
        for (int frame = 0; frame <= rate * 3 / 2; ++frame) {
            const float t = float(frame) / float(rate);
            timeline.advance(t);
            timeline.advance(t);
        }
        EXPECT_NEAR(timeline.production.gridSpinSeconds, 1.0, 1e-6);
        angles.push_back(static_cast<SquareGridEffect*>(timeline.pool.front())->spinAngle());
    }
    for (double angle : angles) EXPECT_NEAR(angle, 288.0, 1e-3);
}

// The grid square by square, each under its own translate-and-rotate, as the
// reference for the batched drawing.
void drawGridSquareBySquare(const SquareGridEffect& fx, float angle) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333333333333333, 0.1, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
    glEnable(GL_BLEND);
    const uint32_t c = fx.colour;
    const float a = float(c >> 24) / 255.0f, r = float((c >> 16) & 255u) / 255.0f;
    const float g = float((c >> 8) & 255u) / 255.0f, b = float(c & 255u) / 255.0f;
    for (float s = 0.0f; s < 1.0f; s += 0.2f) {
        for (int i = 0; i < 12; ++i) {
            for (int j = 0; j < 8; ++j) {
                const float k = float(i + j);
                glColor4f(0.1f + k * r, 0.1f + k * g, 0.1f + k * b, a - s);
                glLoadIdentity();
                const Vector3& p = fx.points[i * 8 + j];
                glTranslatef(p.x, p.y, -20.0f);
                angle += 0.005f;
                if (i % 2 || j % 2) glRotatef(angle, 0.0f, float(i % 2), float(j % 2));
                glBegin(GL_POLYGON);
                glVertex3f(1 - s, 1 - s, s);
                glVertex3f(-1 - s, 1 - s, s);
                glVertex3f(-1 - s, -1 - s, s);
                glVertex3f(1 - s, -1 - s, s);
                glEnd();
            }
        }
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

TEST(SquareGrid, BatchedDrawingMatchesSquareBySquare) {
    test::GlFixture gl(320, 240);
    ASSERT_TRUE(gl.ok());
    for (const char* parameters : {"1.0 1.0 80FF00FF ", "-1.0 -1.0 800F0F80 ", "0 0 FF204060"}) {
        SquareGridEffect fx;
        ProductionState production;
        fx.production = &production;
        ASSERT_EQ(fx.init(parameters), Ok);
        fx.setParam(0, 0.1f);
        // A render draws from 2.4 degrees before the spin it ends at.
        production.gridSpinSeconds = (37.0 + 2.4) / 288.0;
        gl.clear(0.2f, 0.1f, 0.0f);
        drawGridSquareBySquare(fx, 37.0f);
        GLfloat expectedMatrix[16], matrix[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, expectedMatrix);
        const std::vector<Rgba> expected = gl.pixels();

        gl.clear(0.2f, 0.1f, 0.0f);
        fx.render(0);
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
        const std::vector<Rgba> drawn = gl.pixels();
        int differing = 0;
        for (size_t n = 0; n < drawn.size(); ++n)
            if (!drawn[n].near(expected[n], 3)) ++differing;
        // Only edge pixels may round the other way.
        EXPECT_LT(differing, int(drawn.size() / 200)) << parameters;
        for (int n = 0; n < 16; ++n) EXPECT_NEAR(matrix[n], expectedMatrix[n], 1e-4f) << parameters;
    }
}

// ---- spinning card

TEST(SpinningCard, CountersCycleOver861RendersOfTimeShown) {
    using Card = SpinningCardEffect;
    // The counters of the render that ended at so many renders' worth of
    // time: 500 spinning, then c from -180 to 180, then again.
    struct Case {
        double renders;
        bool tumbling;
        float tumble;
    } cases[] = {
        {0.0, false, -180}, {1.0, false, -180}, {500.0, false, -180}, {501.0, true, -180},
        {501.5, true, -179.5f}, {681.0, true, 0}, {861.0, true, 180}, {861.9, true, 180},
        {862.0, false, -180}, {861.0 * 7 + 501.0, true, -180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renders);
        Card::Counters counters = Card::counters(c.renders);
        EXPECT_EQ(counters.tumbling, c.tumbling);
        if (c.tumbling) {
            EXPECT_NEAR(counters.tumble, c.tumble, 1e-3f);
        }
    }

    // Every card's time counts: two cards shown for 5 s in all are 600
    // renders in, and tumbling.
    Card a, b;
    ProductionState production;
    a.production = b.production = &production;
    a.elapse(2.0);
    b.elapse(3.0);
    b.elapse(0.0);
    EXPECT_NEAR(production.cardRenders, 600.0, 1e-9);
    EXPECT_TRUE(Card::counters(production.cardRenders).tumbling);
}

TEST(SpinningCard, DrawsBackdropBarsAndCard) {
    test::TempDir dir;
    test::GlFixture gl(800, 600);
    ASSERT_TRUE(gl.ok());
    writeWhiteJpeg("card.jpg");
    SpinningCardEffect fx;
    ProductionState production;
    fx.production = &production;
    ASSERT_EQ(fx.init("card.jpg"), Ok);
    gl.clear(0.5f, 0.5f, 0.5f);
    fx.render(0);
    // The black backdrop fills the view; the bar at x -1.3..-1.1 (depth
    // -4.9) lands near x = 243; the card covers the centre.
    EXPECT_EQ(gl.pixel(20, 20), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(gl.pixel(243, 20), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(gl.pixel(400, 300), (Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    SpinningCardEffect missing;
    EXPECT_EQ(missing.init("nowhere.jpg"), IoError);
}

// The card's texels added as they are give the sums that modulating by
// opaque white and scaling by alpha 1 give, byte for byte: over the black
// backdrop and over the white bars, spinning and tumbling, filtered at a
// slant and magnified.
TEST(SpinningCard, AddingTheTexelsAsTheyAreMatchesModulatingByWhite) {
    test::TempDir dir;
    test::GlFixture gl(320, 240);
    ASSERT_TRUE(gl.ok());
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c : {x * 17, y * 17, (x * 7 + y * 11) % 256}) rgb.push_back(uint8_t(c));
    ASSERT_TRUE(test::writeJpeg("card.jpg", 16, 16, rgb));
    SpinningCardEffect fx;
    ProductionState production;
    fx.production = &production;
    ASSERT_EQ(fx.init("card.jpg"), Ok);
    struct Case {
        double renders;
        float t;
    } cases[] = {{0.0, 0.0f}, {100.0, 0.37f}, {600.0, 1.3f}, {760.0, 2.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renders);
        std::vector<Rgba> pictures[2];
        for (int modulated = 0; modulated < 2; ++modulated) {
            production.cardRenders = c.renders;
            SpinningCardEffect::modulateByWhite = modulated == 1;
            production.random.state = 12345u;
            gl.clear(0.5f, 0.5f, 0.5f);
            glClear(GL_DEPTH_BUFFER_BIT);
            fx.render(c.t);
            pictures[modulated] = gl.pixels();
        }
        SpinningCardEffect::modulateByWhite = false;
        EXPECT_TRUE(pictures[0] == pictures[1]);
        // The card shows its own colours, not only black and white.
        int coloured = 0;
        for (const Rgba& p : pictures[0]) coloured += p.r != p.g || p.g != p.b;
        EXPECT_GT(coloured, 100);
    }
}

// ---- cube tunnel

TEST(CubeTunnel, TurnsGrowWithTime) {
    for (int i = 0; i < 20; ++i) {
        CubeTunnelEffect::Turn atZero = CubeTunnelEffect::turnOf(0.0f, i);
        EXPECT_EQ(atZero.angle, 0.0f);
        EXPECT_EQ(atZero.axisX, 0.0f);
        CubeTunnelEffect::Turn atOne = CubeTunnelEffect::turnOf(1.0f, i);
        EXPECT_FLOAT_EQ(atOne.angle, 72.0f);
        EXPECT_NEAR(atOne.axisX, 72.0f * std::sin(float(i)), 1e-3f);
    }
    EXPECT_EQ(CubeTunnelEffect::turnOf(1.0f, 0).axisX, 0.0f);  // the first cube never turns
}

TEST(CubeTunnel, AddsCubesWithoutPoisoningLaterFrames) {
    test::GlFixture gl(160, 120);
    ASSERT_TRUE(gl.ok());
    CubeTunnelEffect fx;
    ASSERT_EQ(fx.init(""), Ok);
    gl.clear(0, 0, 0);
    fx.render(0);
    std::vector<Rgba> atZero = gl.pixels();
    EXPECT_NE(gl.pixel(80, 60), (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Zero-axis turns leave nothing behind: a later frame at t = 0 is the same.
    gl.clear(0, 0, 0);
    fx.render(1.5f);
    gl.clear(0, 0, 0);
    fx.render(0);
    EXPECT_EQ(gl.pixels(), atZero);
}

// The cubes left out must change no pixel and no state a later layer reads,
// over a picture that is neither black nor white, with back faces culled
// (as in play) and not.
TEST(CubeTunnel, LeavingOutTheCubesThatAddNothingChangesNothing) {
    test::GlFixture gl(200, 150);
    ASSERT_TRUE(gl.ok());
    CubeTunnelEffect fx;
    ASSERT_EQ(fx.init(""), Ok);
    struct Drawn {
        std::vector<Rgba> pixels;
        GLfloat colour[4], normal[3], modelview[16];
    };
    auto draw = [&](bool every, float t, bool cull) {
        CubeTunnelEffect::drawEveryCube = every;
        gl.clear(0.25f, 0.5f, 0.125f);
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        glNormal3f(0.5f, 0.25f, 1.0f);
        fx.render(t);
        Drawn d;
        d.pixels = gl.pixels();
        glGetFloatv(GL_CURRENT_COLOR, d.colour);
        glGetFloatv(GL_CURRENT_NORMAL, d.normal);
        glGetFloatv(GL_MODELVIEW_MATRIX, d.modelview);
        return d;
    };
    gl.clear(0.25f, 0.5f, 0.125f);
    const Rgba background = gl.pixel(0, 0);
    for (float t : {0.0f, 0.4f, 2.5f, 11.3f}) {
        for (bool cull : {true, false}) {
            const Drawn all = draw(true, t, cull), some = draw(false, t, cull);
            EXPECT_EQ(some.pixels, all.pixels) << "t " << t << " cull " << cull;
            for (int n = 0; n < 4; ++n) EXPECT_EQ(some.colour[n], all.colour[n]);
            for (int n = 0; n < 3; ++n) EXPECT_EQ(some.normal[n], all.normal[n]);
            for (int n = 0; n < 16; ++n) EXPECT_EQ(some.modelview[n], all.modelview[n]);
            // Not a picture of the background alone: the cubes that add light are there.
            EXPECT_LT(gl.countNear(background, 0, 0, 200, 150, 0), 200 * 150 - 1000) << "t " << t;
        }
    }
    CubeTunnelEffect::drawEveryCube = false;
    glDisable(GL_CULL_FACE);
}

// ---- line fan

TEST(LineFan, InitDrawsItsColourAndSetsTheMatrices) {
    test::GlFixture gl(160, 120);
    ASSERT_TRUE(gl.ok());
    ProductionState production;
    LineFanEffect fx;
    fx.production = &production;
    ASSERT_EQ(fx.init(""), Ok);
    EXPECT_FLOAT_EQ(fx.red, 41 * 3.0518509e-05f);
    EXPECT_FLOAT_EQ(fx.green, 18467 * 3.0518509e-05f);
    EXPECT_FLOAT_EQ(fx.blue, 6334 * 3.0518509e-05f);
    EXPECT_EQ(production.random.next(), 26500);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], 1.0f, 1e-5f);  // 90 degrees
    EXPECT_NEAR(projection[0], 1.0f, 1e-5f);  // aspect 1
}

TEST(LineFan, DegenerateLookAtAtTimeZero) {
    test::GlFixture gl(160, 120);
    ASSERT_TRUE(gl.ok());
    LineFanEffect fx;
    fx.init("");
    fx.red = fx.green = fx.blue = 1.0f;
    EXPECT_FALSE(LineFanEffect::lookAtUsable(0.0f));
    EXPECT_TRUE(LineFanEffect::lookAtUsable(10.0f));

    // Under the background's unit-square view, as in the script.
    auto frame = [&](float t) {
        gl.clear(0, 0, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, 0, -1);
        fx.render(t);
    };
    frame(10.0f);
    std::vector<Rgba> fresh = gl.pixels();
    frame(0.0f);
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (float v : modelview) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(modelview[0], 2.0f, 1e-5f);  // the unit-square matrix, restored
    EXPECT_NE(gl.countNear({0, 0, 0, 255}, 0, 0, 160, 120, 0), 160 * 120);  // the fan is drawn
    frame(10.0f);
    EXPECT_EQ(gl.pixels(), fresh);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// The triangles left out as making no fragment must change no pixel, no
// depth and no state: under the background's unit-square view as in the
// script (back faces culled, and the thin depth range leaves most of the fan
// out), without culling, under the fan's own perspective with front faces
// culled and clockwise in front; and, where nothing may be left out, with
// the projection matrix current (the turns land on the projection) and with
// triangles drawn as wide outlines.
TEST(LineFan, LeavingOutTrianglesThatMakeNoFragmentChangesNothing) {
    test::GlFixture gl(200, 150);
    ASSERT_TRUE(gl.ok());
    ProductionState production;
    production.random.state = 7;
    LineFanEffect fx;
    fx.production = &production;
    ASSERT_EQ(fx.init(""), Ok);
    struct View {
        const char* name;
        bool unitSquare;
        GLenum mode, cull, front;  // cull 0: no culling
        GLenum fill = GL_FILL;
        bool leavesOut = true;
    };
    const View views[] = {
        {"unit square, back faces culled", true, GL_MODELVIEW, GL_BACK, GL_CCW},
        {"unit square, no culling", true, GL_MODELVIEW, 0, GL_CCW},
        {"perspective, front faces culled, clockwise in front", false, GL_MODELVIEW, GL_FRONT, GL_CW},
        {"projection current", true, GL_PROJECTION, GL_BACK, GL_CCW, GL_FILL, false},
        {"wide outlines", true, GL_MODELVIEW, GL_BACK, GL_CCW, GL_LINE, false},
    };
    struct Drawn {
        std::vector<Rgba> pixels;
        std::vector<GLuint> depth;
        GLfloat colour[4], modelview[16], projection[16];
        int triangles;
    };
    auto draw = [&](const View& view, float t, bool every) {
        LineFanEffect::drawEveryTriangle = every;
        gl.clear(0.25f, 0.5f, 0.125f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (!view.unitSquare) gluPerspective(90.0, 1.0, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (view.unitSquare) glOrtho(0, 1, 0, 1, 0, -1);
        glMatrixMode(view.mode);
        if (view.cull) glEnable(GL_CULL_FACE);
        glCullFace(view.cull ? view.cull : GL_BACK);
        glFrontFace(view.front);
        glPolygonMode(GL_FRONT_AND_BACK, view.fill);
        glLineWidth(view.fill == GL_LINE ? 9.0f : 1.0f);
        fx.render(t);
        Drawn d;
        d.pixels = gl.pixels();
        d.depth.resize(200 * 150);
        glReadPixels(0, 0, 200, 150, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, d.depth.data());
        glGetFloatv(GL_CURRENT_COLOR, d.colour);
        glGetFloatv(GL_MODELVIEW_MATRIX, d.modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, d.projection);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(1.0f);
        d.triangles = fx.trianglesDrawn;
        return d;
    };
    for (const View& view : views) {
        int leftOut = 0, drawnSomewhere = 0;
        for (float t : {0.0f, 1.5f, 6.0f, 10.7f, 14.2f, 17.9f, 22.5f}) {
            const Drawn all = draw(view, t, true), some = draw(view, t, false);
            EXPECT_EQ(all.triangles, 100);
            EXPECT_EQ(some.pixels, all.pixels) << view.name << " t " << t;
            EXPECT_EQ(some.depth, all.depth) << view.name << " t " << t;
            for (int n = 0; n < 4; ++n) EXPECT_EQ(some.colour[n], all.colour[n]) << view.name;
            for (int n = 0; n < 16; ++n) {
                EXPECT_EQ(some.modelview[n], all.modelview[n]) << view.name;
                EXPECT_EQ(some.projection[n], all.projection[n]) << view.name;
            }
            leftOut += 100 - some.triangles;
            if (some.triangles > 1) ++drawnSomewhere;
        }
        if (!view.leavesOut) {
            EXPECT_EQ(leftOut, 0) << view.name;
        } else {
            // Neither vacuous (nothing left out) nor blind (nothing drawn).
            EXPECT_GT(leftOut, 0) << view.name;
            EXPECT_GT(drawnSomewhere, 0) << view.name;
        }
    }
    LineFanEffect::drawEveryTriangle = false;
}

TEST(SolidCube, EdgeTenCentredAtTheOrigin) {
    test::GlFixture gl(100, 100);
    ASSERT_TRUE(gl.ok());
    gl.clear(0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);  // only front faces: counter-clockwise from outside
    glColor3f(1, 1, 1);
    drawSolidCube(10.0f);
    glDisable(GL_CULL_FACE);
    // The square from -5 to 5 covers pixels 25..74.
    EXPECT_EQ(gl.countNear({255, 255, 255, 255}, 0, 0, 100, 100, 0), 50 * 50);
    EXPECT_EQ(gl.pixel(25, 25), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(gl.pixel(24, 50), (Rgba{0, 0, 0, 255}));
}
