// The production played in a child process for a test, as the player plays
// it (the kernel's run loop, the real Demo, effects and data) on a small
// offscreen window:
//
//   test::TempDir dir;
//   test::linkData({});                       // data/ as links to the checkout's
//   std::vector<std::string> frames = test::presentedFrames([&] {
//       return std::make_unique<test::ListedClockDemo>(readings);
//   });                                        // "frame <hash>" per presented frame
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "gl/gl_driver.h"

namespace test {

// data/ under the working directory, made of links to the checkout's
// files, leaving out the files named (relative to data/).
void linkData(const std::set<std::string>& leaveOut);

// Plays the demo as the player does, in a window of the given size, in
// this (child) process, and ends the child as the player ends: with the
// status the run's quit request carried, 3 (after "run returned an error")
// when the run did not start.
[[noreturn]] void playWindowed(Demo& demo, GlDriver& driver, int32_t width, int32_t height);

// Presented frames, each read back and printed as "frame <hash>".
class HashingDriver : public GlDriver {
public:
    bool endFrame() override;
};

// The clock readings a list, pass by pass, so that a part can come due
// between the update pass and the render pass. The frame in which the last
// part fires is presented, as the studio presents it; the next pass ends
// the run, printing "skipped N redrawn M" (the hidden passes).
class ListedClockDemo : public Demo {
public:
    explicit ListedClockDemo(std::vector<float> readings) : readings_(std::move(readings)) {}

protected:
    float clockSeconds() override;
    void onFrame(float t, float partTime, int32_t part) override;
    void shutdown() override;

private:
    std::vector<float> readings_;
    size_t next_ = 0;
    int lastPartPasses_ = 0;
};

// The lines "frame ..." and "skipped ..." of a run of the demo made by
// makeDemo at 200x150, in a child; a failing run fails the test.
std::vector<std::string> presentedFrames(const std::function<std::unique_ptr<Demo>()>& makeDemo);

}  // namespace test
