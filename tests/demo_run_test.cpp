// The production run by the kernel's own run loop in a child process: the
// real Demo, script, effects, data and music, on an offscreen OpenGL
// window, with a stand-in clock that runs the whole part table in a few
// hundred frames. Also the runs with a picture or the music missing, the
// presented frames compared byte for byte with and without the hidden pass
// drawn, and the first frame after loading with and without the warm-up. The working directory is a fresh folder whose data/ links to
// the checkout's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/script.h"
#include "gl/gl_driver.h"
#include "platform/opengl.h"
#include "tests/support/authored_script.h"
#include "tests/support/production_child.h"
#include "tests/support/test_support.h"

namespace {

// Says what it presents; the loading screen's two frames included.
class TellingDriver : public GlDriver {
public:
    bool endFrame() override {
        std::printf("present\n");
        return GlDriver::endFrame();
    }
};

// The clock moves on by stepMs at every read, and jumps from 80 s to the
// closing parts, so the whole table plays in a few hundred frames.
class FastClockDemo : public Demo {
public:
    ErrorCode init(Driver* d) override {
        ErrorCode r = Demo::init(d);
        int index = 0, missing = 0;
        for (Effect* e : pool) {
            if (!e) {
                std::printf("none %d\n", index);
                ++missing;
            }
            ++index;
        }
        std::printf("pool %zu %d\n", pool.size(), missing);
        return r;
    }
    void onPartStart(float start, int32_t part) override {
        Demo::onPartStart(start, part);
        if (phase == kPhaseRunning) std::printf("part %d\n", int(part));
    }
    void shutdown() override {
        Demo::shutdown();
        std::printf("shut down\n");
    }

protected:
    int32_t clockMs() override {
        int32_t now = ms_;
        ms_ += kStepMs;
        if (ms_ > 80000 && ms_ < 830000) ms_ = 830000;
        if (now > 840000) {  // the production did not end itself
            std::printf("clock ran past the end\n");
            std::fflush(stdout);
            std::_Exit(4);
        }
        return now;
    }

private:
    static constexpr int32_t kStepMs = 200;
    int32_t ms_ = 0;
};

// The kernel's run with the demo and a small windowed driver; what the
// child prints, split into lines.
struct ProductionRun {
    test::ChildResult child;
    std::vector<std::string> lines;
    std::string log;
};

ProductionRun runProduction() {
    ProductionRun run;
    run.child = test::runChild([] {
        FastClockDemo demo;
        TellingDriver driver;
        test::playWindowed(demo, driver, 320, 240);
    });
    std::istringstream in(run.child.output);
    // The child's own lines; what the libraries say on stderr is left out.
    for (std::string line; std::getline(in, line);)
        for (const char* word : {"present", "pool ", "none ", "part ", "run returned", "clock ran", "shut down"})
            if (line.rfind(word, 0) == 0) {
                run.lines.push_back(line);
                break;
            }
    run.log = test::readFile("log.txt");
    return run;
}

std::vector<int> partsFired(const ProductionRun& run) {
    std::vector<int> parts;
    for (const std::string& line : run.lines)
        if (line.rfind("part ", 0) == 0) parts.push_back(std::stoi(line.substr(5)));
    return parts;
}

const std::vector<int> kAllParts = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DemoRun, TheWholeProductionPlaysAndEndsWithZeroAtPart33Unpresented) {
    test::TempDir dir;
    test::linkData({});
    ProductionRun run = runProduction();
    ASSERT_TRUE(run.child.exited) << run.child.output;
    EXPECT_EQ(run.child.status, 0) << run.child.output;

    // Loading: two frames of the loading picture, then every effect.
    ASSERT_GE(run.lines.size(), 3u) << run.child.output;
    EXPECT_EQ(run.lines[0], "present");
    EXPECT_EQ(run.lines[1], "present");
    EXPECT_EQ(run.lines[2], "pool 108 0");
    EXPECT_EQ(partsFired(run), kAllParts);
    // Part 33 is the last thing drawn: its frame is never presented, and
    // the teardown follows.
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[run.lines.size() - 2], "part 33") << run.child.output;
    EXPECT_EQ(run.lines.back(), "shut down") << run.child.output;
    EXPECT_EQ(run.child.output.find("FX Suxx"), std::string::npos) << run.child.output;
    EXPECT_EQ(run.log.find("init error"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("unknown or unregistered"), std::string::npos) << run.log;
}

TEST(DemoRun, AMissingPlateFailsOnceAndTheProductionPlaysOn) {
    test::TempDir dir;
    test::linkData({"text/demo.jpg"});
    ProductionRun run = runProduction();
    ASSERT_TRUE(run.child.exited) << run.child.output;
    EXPECT_EQ(run.child.status, 0) << run.child.output;
    EXPECT_EQ(count(run.child.output, "FX Suxx"), 1u) << run.child.output;
    EXPECT_NE(run.child.output.find("Error: FX Suxx"), std::string::npos) << run.child.output;
    // The failed open's reason, not what the box did to errno.
    EXPECT_EQ(count(run.log, "init error"), 1u) << run.log;
    EXPECT_NE(run.log.find("Kel_text>init error : io error : No such file or directory.\r\n"), std::string::npos)
        << run.log;
    // Part 5's plate is the one left out; every part still fires.
    std::vector<std::string> loading;
    for (const std::string& line : run.lines)
        if (line.rfind("none ", 0) == 0 || line.rfind("pool ", 0) == 0) loading.push_back(line);
    EXPECT_EQ(loading, (std::vector<std::string>{"none 20", "pool 108 1"})) << run.child.output;
    EXPECT_EQ(partsFired(run), kAllParts);
    EXPECT_EQ(run.lines[run.lines.size() - 2], "part 33");
}

TEST(DemoRun, AMissingLoadingPictureStopsNothing) {
    test::TempDir dir;
    test::linkData({"loading.jpg"});
    ProductionRun run = runProduction();
    ASSERT_TRUE(run.child.exited) << run.child.output;
    EXPECT_EQ(run.child.status, 0) << run.child.output;
    ASSERT_GE(run.lines.size(), 3u) << run.child.output;
    EXPECT_EQ(run.lines[2], "pool 108 0");
    EXPECT_EQ(partsFired(run), kAllParts);
    EXPECT_EQ(run.child.output.find("FX Suxx"), std::string::npos) << run.child.output;
    EXPECT_NE(run.log.find("./data/loading.jpg: no such file\r\n"), std::string::npos) << run.log;
}

// A script with a mistake: its first in a box and every one in the log,
// by line and column, and the production plays all the rest. A script
// that cannot be read: the run does not start, and says why.
TEST(DemoRun, AScriptMistakeIsToldByItsLineAndTheRestPlays) {
    test::TempDir dir;
    test::linkData({"script.txt"});
    std::string text = test::authoredScriptText();
    const size_t typo = text.find("cube_b shrink");
    ASSERT_NE(typo, std::string::npos);
    text.replace(typo, 13, "cube_b shrnk");
    const int line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(typo), '\n'));
    {
        std::FILE* out = std::fopen("data/script.txt", "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    const std::string message = "data/script.txt:" + std::to_string(line) +
                                ":18: unknown parameter \"shrnk\" of kel_hypercube (did you mean \"shrink\"?)";
    ProductionRun run = runProduction();
    ASSERT_TRUE(run.child.exited) << run.child.output;
    EXPECT_EQ(run.child.status, 0) << run.child.output;
    EXPECT_EQ(count(run.child.output, "Script Error: " + message + "\n"), 1u) << run.child.output;
    EXPECT_EQ(count(run.log, message + "\r\n"), 1u) << run.log;
    EXPECT_EQ(run.lines[2], "pool 108 0");
    EXPECT_EQ(partsFired(run), kAllParts);

    std::remove("data/script.txt");
    run = runProduction();
    ASSERT_TRUE(run.child.exited) << run.child.output;
    EXPECT_EQ(run.child.status, 3) << run.child.output;
    EXPECT_NE(run.log.find("data/script.txt: no such file"), std::string::npos) << run.log;
    // Nothing loaded, nothing shown: the run could not start (CustomError).
    EXPECT_EQ(run.lines, (std::vector<std::string>{"pool 0 0", "run returned an error"})) << run.child.output;
}

TEST(DemoRun, MissingMusicEndsWithItsBoxAndOneBeforeAnyEffectLoads) {
    test::TempDir dir;
    test::linkData({"qv3.mp3"});
    ProductionRun run = runProduction();
    ASSERT_TRUE(run.child.exited) << run.child.output;
    EXPECT_EQ(run.child.status, 1) << run.child.output;
    EXPECT_NE(run.child.output.find("Exit Error: File not found"), std::string::npos) << run.child.output;
    // No loading frame, no effect made, no effect's report.
    EXPECT_EQ(run.child.output.find("present"), std::string::npos) << run.child.output;
    EXPECT_NE(run.child.output.find("pool 0 0"), std::string::npos) << run.child.output;
    EXPECT_EQ(run.log.find("init error"), std::string::npos) << run.log;
}

}  // namespace

namespace {

// Every part's frames, pass by pass: the first frame of each part has it
// come due in the render pass, then frames at the part's start, a little
// later and in its middle. Part 33 ends the production: the frame where it
// fires is presented, then one more pass ends the run.
std::vector<float> everyPartReadings() {
    std::vector<float> readings;
    auto frame = [&](float update, float render) {
        readings.push_back(update);
        readings.push_back(render);
    };
    const std::vector<ScriptPart>& table = test::authoredScript().parts;
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const float start = table[i].time, next = table[i + 1].time;
        if (start > 0.0f) frame(start - 0.001f, start);
        frame(start, start);
        frame(start + 0.05f, start + 0.05f);
        for (float t = start + 0.25f; t < next; t += (next - start) > 20.0f ? 150.0f : 0.6f) frame(t, t + 0.01f);
    }
    frame(table.back().time - 0.001f, table.back().time);
    frame(table.back().time + 0.05f, table.back().time + 0.05f);
    return readings;
}

}  // namespace

TEST(DemoRun, SkippingTheHiddenPassChangesNoPresentedFrame) {
    test::TempDir dir;
    test::linkData({});
    const std::vector<float> readings = everyPartReadings();
    auto presented = [&](bool skipHiddenPixels) {
        return test::presentedFrames([&] {
            auto demo = std::make_unique<test::ListedClockDemo>(readings);
            demo->skipHiddenPixels = skipHiddenPixels;
            return demo;
        });
    };
    std::vector<std::string> drawn = presented(false);
    std::vector<std::string> skipped = presented(true);
    ASSERT_FALSE(drawn.empty());
    ASSERT_FALSE(skipped.empty());
    const std::string skippedCount = skipped.back();
    drawn.pop_back();
    skipped.pop_back();
    ASSERT_EQ(drawn.size(), skipped.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], skipped[i]) << "presented frame " << i;
    // Most frames of the production have an opaque background in the render
    // pass; a run that skipped nothing would prove nothing. Where a part
    // that does not paint over comes due in the render pass, the skipped
    // pass is drawn again.
    long long skippedPasses = 0, redrawnPasses = 0;
    ASSERT_EQ(std::sscanf(skippedCount.c_str(), "skipped %lld redrawn %lld", &skippedPasses, &redrawnPasses), 2);
    EXPECT_GT(skippedPasses, int64_t(drawn.size()) / 2) << skippedCount;
    EXPECT_GT(redrawnPasses, 0) << skippedCount;
}

namespace {

// The drawing state init leaves for the first frame, and the production's
// generator, as text.
std::string drawingState(uint32_t random) {
    std::ostringstream out;
    auto integers = [&](const char* name, GLenum what, int n) {
        GLint v[16] = {};
        glGetIntegerv(what, v);
        out << "state " << name;
        for (int i = 0; i < n; ++i) out << ' ' << v[i];
        out << '\n';
    };
    auto floats = [&](const char* name, GLenum what, int n) {
        GLfloat v[16] = {};
        glGetFloatv(what, v);
        out << "state " << name;
        for (int i = 0; i < n; ++i) out << ' ' << v[i];
        out << '\n';
    };
    integers("viewport", GL_VIEWPORT, 4);
    integers("scissor", GL_SCISSOR_BOX, 4);
    integers("matrix mode", GL_MATRIX_MODE, 1);
    floats("modelview", GL_MODELVIEW_MATRIX, 16);
    floats("projection", GL_PROJECTION_MATRIX, 16);
    floats("texture matrix", GL_TEXTURE_MATRIX, 16);
    integers("stack depths", GL_MODELVIEW_STACK_DEPTH, 1);
    integers("projection depth", GL_PROJECTION_STACK_DEPTH, 1);
    integers("attrib depth", GL_ATTRIB_STACK_DEPTH, 1);
    floats("colour", GL_CURRENT_COLOR, 4);
    floats("clear colour", GL_COLOR_CLEAR_VALUE, 4);
    integers("texture", GL_TEXTURE_BINDING_2D, 1);
    integers("blend", GL_BLEND_SRC, 1);
    integers("blend dst", GL_BLEND_DST, 1);
    integers("depth", GL_DEPTH_FUNC, 1);
    integers("depth mask", GL_DEPTH_WRITEMASK, 1);
    floats("line width", GL_LINE_WIDTH, 1);
    floats("point size", GL_POINT_SIZE, 1);
    for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_TEXTURE_2D, GL_LIGHTING, GL_LIGHT0, GL_SCISSOR_TEST,
                       GL_LINE_SMOOTH, GL_POINT_SMOOTH})
        out << "state enabled " << cap << ' ' << int(glIsEnabled(cap)) << '\n';
    out << "state error " << glGetError() << '\n';
    out << "state random " << random << '\n';
    return out.str();
}

// Loads, prints what it left (and how many layers it rehearsed), then
// draws frames at one time.
class FirstFrameDemo : public Demo {
public:
    explicit FirstFrameDemo(float t) : t_(t) {}
    ErrorCode init(Driver* d) override {
        ErrorCode r = Demo::init(d);
        std::printf("rehearsed %lld\n%s", static_cast<long long>(layersRehearsed), drawingState(production.random.state).c_str());
        return r;
    }

protected:
    float clockSeconds() override { return t_; }

private:
    float t_;
};

// The presented frames' hashes; the third presented frame, the first
// after the two loading frames, ends the child.
class FirstFrameDriver : public test::HashingDriver {
public:
    bool endFrame() override {
        bool go = test::HashingDriver::endFrame();
        if (++presented_ == 3) {
            std::fflush(stdout);
            std::_Exit(0);
        }
        return go;
    }

private:
    int presented_ = 0;
};

// The child's output from loading up to the first frame at t: what init
// left, then three hashes (two loading frames, the first frame).
std::string firstFrame(float t, bool warmUp) {
    test::ChildResult child = test::runChild([&] {
        FirstFrameDemo demo(t);
        demo.warmUpRenderer = warmUp;
        FirstFrameDriver driver;
        test::playWindowed(demo, driver, 200, 150);
    });
    EXPECT_TRUE(child.exited && child.status == 0) << child.output;
    std::string lines;
    std::istringstream in(child.output);
    // The child's own lines; what the libraries say is left out.
    for (std::string line; std::getline(in, line);)
        for (const char* word : {"rehearsed ", "state ", "frame "})
            if (line.rfind(word, 0) == 0) {
                lines += line + "\n";
                break;
            }
    return lines;
}

}  // namespace

// The warm-up draws every part's first frame where nothing shows, before
// the music starts. What it leaves must be what loading leaves without it:
// the drawing state, the generator, the loading picture in the frame
// (part 0 draws nothing) and the first frame of the parts at 7 s to 80 s.
TEST(DemoRun, TheWarmUpLeavesTheFirstFrameAsItWouldBeWithoutIt) {
    test::TempDir dir;
    test::linkData({});
    for (float t : {3.0f, 7.0f, 30.0f, 45.2f, 56.0f, 80.0f}) {
        std::string warm = firstFrame(t, true);
        std::string cold = firstFrame(t, false);
        // The warm-up drew, or the comparison proves nothing.
        auto rehearsed = [](std::string& lines) {
            const size_t at = lines.find("rehearsed ");
            if (at == std::string::npos) return int64_t(-1);
            const size_t end = lines.find('\n', at);
            const int64_t n = std::stoll(lines.substr(at + 10, end - at - 10));
            lines.erase(at, end + 1 - at);
            return n;
        };
        EXPECT_GT(rehearsed(warm), 0) << warm;
        EXPECT_EQ(rehearsed(cold), 0) << cold;
        EXPECT_EQ(count(cold, "frame "), 3u) << cold;
        EXPECT_EQ(warm, cold) << "first frame at " << t << " s";
    }
}
