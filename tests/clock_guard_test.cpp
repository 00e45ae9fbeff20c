// The music clock held to real time, against stand-in devices: one that
// plays normally, one that takes samples 100x too fast, one that stops; and
// a process that stands stopped for a while, with a device and without.
// Times are passed in; no real time passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "sound/clock_guard.h"

namespace {

using Fallback = ClockGuard::Fallback;

// A device that reports in 512-frame steps at 44.1 kHz, 40 ms behind.
double normalDevice(double real) {
    double heard = std::max(0.0, real - 0.04);
    return std::floor(heard * 44100 / 512) * 512 / 44100;
}

struct DeviceCase {
    const char* name;
    std::function<double(double)> device;  // its figure at a real time since start
    Fallback fallback;
    double finalPosition;  // expected after 20 s, within 50 ms
};

TEST(ClockGuard, NeverLeadsRealTimeAndFallsBackOnceFromWhereItStood) {
    const DeviceCase cases[] = {
        {"normal", normalDevice, Fallback::None, normalDevice(20)},
        {"100x fast", [](double r) { return 100 * r; }, Fallback::RanAhead, 20},
        // Stops at 5 s: the picture waits kStallSeconds, then goes on in
        // real time from where it stood.
        {"stalls", [](double r) { return normalDevice(std::min(r, 5.0)); }, Fallback::Stalled,
         20 - ClockGuard::kStallSeconds - 0.04},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClockGuard guard;
        const double start = 1000;  // the monotonic clock does not start at 0
        guard.start(0, start);
        double previous = 0;
        int fallbacks = 0;
        Fallback seen = Fallback::None;
        double position = 0;
        for (int frame = 0; frame <= 20 * 60; ++frame) {
            double real = frame / 60.0;
            double device = c.device(real);
            position = guard.position(device, start + real);
            ASSERT_GE(position, previous) << "at " << real;
            ASSERT_LE(position, real + ClockGuard::kLeadSeconds) << "at " << real;
            if (guard.fallback() != seen) {
                ++fallbacks;
                seen = guard.fallback();
            }
            if (c.fallback == Fallback::None) {
                ASSERT_EQ(position, device) << "the device's figure, unchanged";
            }
            previous = position;
        }
        EXPECT_EQ(guard.fallback(), c.fallback);
        EXPECT_LE(fallbacks, 1);
        EXPECT_NEAR(position, c.finalPosition, 0.05);
    }
}

TEST(ClockGuard, StartAgainForgetsTheFallback) {
    ClockGuard guard;
    guard.start(0, 0);
    guard.position(50, 0.1);
    ASSERT_EQ(guard.fallback(), Fallback::RanAhead);
    guard.start(30, 10);  // a new playback from 30 s
    EXPECT_EQ(guard.fallback(), Fallback::None);
    EXPECT_DOUBLE_EQ(guard.position(30.5, 10.5), 30.5);
}

// The process stands stopped from 5 s to 10 s of real time (SIGSTOP, a
// suspended machine): nothing reads the clock, and a device, fed by the
// process, plays out the 0.1 s it held and waits too.
TEST(ClockGuard, AStoppedProcessResumesWhereItStoppedAndIsNoStall) {
    auto device = [](double r) {
        double played = r < 5 ? r : r < 10 ? 5 + std::min(r - 5, 0.1) : r - 4.9;
        return normalDevice(played);
    };
    struct Case {
        const char* name;
        bool withDevice;  // false: real time alone (no device figure)
        double finalPosition;
    } cases[] = {{"a device", true, device(20)}, {"real time alone", false, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockGuard guard;
        guard.start(0, 1000);
        double position = 0, beforeStop = 0;
        for (int frame = 0; frame <= 20 * 60; ++frame) {
            double real = frame / 60.0;
            if (real > 5 && real < 10) continue;  // stopped
            double previous = position;
            position = c.withDevice ? guard.position(device(real), 1000 + real) : guard.position(1000 + real);
            ASSERT_GE(position, previous);
            if (real <= 5) beforeStop = position;
            else EXPECT_LT(position - beforeStop, 0.1 + 0.05 + (real - 10)) << "jumped on at " << real;
        }
        EXPECT_EQ(guard.fallback(), Fallback::None) << "a stop is no stall";
        EXPECT_NEAR(position, c.finalPosition, 0.02);
    }
}

}  // namespace
