// ClockGuard: the device's position, held to real time.
#include "sound/clock_guard.h"

#include <algorithm>

void ClockGuard::start(double positionSeconds, double realSeconds) {
    startPosition_ = positionSeconds;
    startReal_ = realSeconds;
    lastDevice_ = positionSeconds;
    lastAdvanceReal_ = realSeconds;
    shown_ = positionSeconds;
    fallback_ = Fallback::None;
}

double ClockGuard::position(double deviceSeconds, double realSeconds) {
    double real = startPosition_ + std::max(0.0, realSeconds - startReal_);
    if (fallback_ == Fallback::None) {
        if (deviceSeconds > lastDevice_) {
            lastDevice_ = deviceSeconds;
            lastAdvanceReal_ = realSeconds;
        }
        if (deviceSeconds > real + kAheadSeconds) fallback_ = Fallback::RanAhead;
        else if (realSeconds - lastAdvanceReal_ > kStallSeconds) fallback_ = Fallback::Stalled;
        if (fallback_ != Fallback::None) {
            // Real time from here on, from where the clock stands: no jump.
            fallbackPosition_ = shown_;
            fallbackReal_ = realSeconds;
        } else {
            shown_ = std::max(shown_, std::min(deviceSeconds, real + kLeadSeconds));
            return shown_;
        }
    }
    shown_ = std::max(shown_, fallbackPosition_ + std::max(0.0, realSeconds - fallbackReal_));
    return shown_;
}
