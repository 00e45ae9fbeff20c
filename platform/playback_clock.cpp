// PlaybackClock: the upper envelope of the device's recent figures,
// extrapolated, slewed and monotonic.
#include "platform/playback_clock.h"

#include <algorithm>

namespace platform {

namespace {

// How fast the shown position may drift towards the device's figure, as a
// share of the rate: 5 % is far below what the eye notices in motion.
constexpr double kSlew = 0.05;
// Further behind the device than this and the clock jumps forward at once.
constexpr double kSnapSeconds = 0.1;
// The shown position never leads the device's extrapolated figure by more.
constexpr double kLeadSeconds = 0.02;
// Nor does a figure older than this before the newest one: a few device
// buffers, long enough for an on-time one among them on a busy machine,
// short enough that a device's rate off the monotonic clock's by as much as
// a percent carries the oldest only a few milliseconds, and that a device
// which fell behind is followed soon.
constexpr double kFigureSeconds = 0.4;

}  // namespace

PlaybackClock::PlaybackClock(double rate, double maxAheadFrames)
    : rate_(rate > 0 ? rate : 1), maxAhead_(std::max(0.0, maxAheadFrames)) {}

void PlaybackClock::reset() {
    kept_ = next_ = 0;
    shown_ = false;
    shownFrames_ = shownTime_ = 0;
}

void PlaybackClock::anchor(double frames, double atSeconds) {
    figures_[next_] = {frames, atSeconds};
    next_ = (next_ + 1) % kKept;
    kept_ = std::min(kept_ + 1, kKept);
}

double PlaybackClock::devicePosition(double now) const {
    const double newest = figures_[(next_ + kKept - 1) % kKept].at;
    double best = 0, highest = 0;
    bool any = false;
    for (int i = 0; i < kept_; ++i) {
        const Figure& f = figures_[i];
        if (f.at < newest - kFigureSeconds) continue;
        const double extrapolated = f.frames + std::max(0.0, now - f.at) * rate_;
        best = any ? std::max(best, extrapolated) : extrapolated;
        highest = any ? std::max(highest, f.frames) : f.frames;
        any = true;
    }
    return std::min(best, highest + maxAhead_);
}

double PlaybackClock::position(double now) {
    if (kept_ == 0) return shownFrames_;
    const double raw = devicePosition(now);
    // Until the first frame is heard (the first buffers still queued), the
    // position waits at 0 rather than running on from it.
    if (!shown_ || raw <= 0) {
        shown_ = true;
        shownFrames_ = std::max(shownFrames_, raw);
        shownTime_ = std::max(now, shownTime_);
        return shownFrames_;
    }
    double dt = std::max(0.0, now - shownTime_);
    double predicted = shownFrames_ + dt * rate_;
    double error = raw - predicted;
    double next;
    if (error > kSnapSeconds * rate_) {
        next = raw;
    } else {
        double limit = kSlew * dt * rate_;
        next = predicted + std::clamp(error, -limit, limit);
        next = std::min(next, raw + kLeadSeconds * rate_);
    }
    shownFrames_ = std::max(next, shownFrames_);
    shownTime_ = std::max(now, shownTime_);
    return shownFrames_;
}

}  // namespace platform
