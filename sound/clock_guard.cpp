// ClockGuard: the device's position, held to real time that leaves out the
// process's stops.
#include "sound/clock_guard.h"

#include <algorithm>

void ClockGuard::start(double positionSeconds, double realSeconds) {
    startPosition_ = positionSeconds;
    startReal_ = realSeconds;
    lastDevice_ = positionSeconds;
    lastAdvanceReal_ = realSeconds;
    shown_ = positionSeconds;
    fallback_ = Fallback::None;
    lastRead_ = realSeconds;
    lastReadDevice_ = positionSeconds;
    stopped_ = 0;
}

double ClockGuard::playingTime(double realSeconds, double playedSeconds) {
    const double step = realSeconds - lastRead_;
    if (step > kStopSeconds) stopped_ += step - std::clamp(playedSeconds, 0.0, step);
    lastRead_ = std::max(lastRead_, realSeconds);
    return realSeconds - stopped_;
}

double ClockGuard::position(double deviceSeconds, double realSeconds) {
    // A device that still has the clock is believed about what it played
    // while the process stood; one the clock no longer follows is not.
    const double played = fallback_ == Fallback::None ? deviceSeconds - lastReadDevice_ : 0.0;
    lastReadDevice_ = deviceSeconds;
    const double now = playingTime(realSeconds, played);
    double real = startPosition_ + std::max(0.0, now - startReal_);
    if (fallback_ == Fallback::None) {
        if (deviceSeconds > lastDevice_) {
            lastDevice_ = deviceSeconds;
            lastAdvanceReal_ = now;
        }
        if (deviceSeconds > real + kAheadSeconds) fallback_ = Fallback::RanAhead;
        else if (now - lastAdvanceReal_ > kStallSeconds) fallback_ = Fallback::Stalled;
        if (fallback_ != Fallback::None) {
            // Real time from here on, from where the clock stands: no jump.
            fallbackPosition_ = shown_;
            fallbackReal_ = now;
        } else {
            shown_ = std::max(shown_, std::min(deviceSeconds, real + kLeadSeconds));
            return shown_;
        }
    }
    shown_ = std::max(shown_, fallbackPosition_ + std::max(0.0, now - fallbackReal_));
    return shown_;
}

double ClockGuard::position(double realSeconds) {
    const double now = playingTime(realSeconds, 0.0);
    shown_ = std::max(shown_, startPosition_ + std::max(0.0, now - startReal_));
    return shown_;
}
