// A smooth playback position from a device's occasional figures.
//
// A sound device tells how far it has got only when it asks for more data:
// "frames F had been heard at time T". Such a figure is far more often late
// than early: the thread that reports it may have waited for a core after
// the device was ready (its time is then too late for its frames), or have
// found the device's queue run lower than it assumes. So the position is
// the highest of the recent figures, each extrapolated to now with the
// monotonic clock at the device's rate: a late figure below it changes
// nothing, an on-time one sets it. Only the figures of the last fraction of
// a second count, so a device whose rate is a little off the monotonic
// clock's, or that truly fell behind (it ran dry), is followed all the same.
// When the position moves, the shown position is slewed towards it (a few
// percent faster or slower) rather than jumping, and it never goes
// backwards. It runs ahead of the highest figure by at most a bound, so a
// stalled device stops the clock instead of leaving it running alone.
//
// Plain arithmetic with no clock of its own and no locking: the caller
// passes the times and guards the object when two threads use it.
#pragma once

namespace platform {

class PlaybackClock {
public:
    // rate: device frames per second. maxAheadFrames: how far past the last
    // figure extrapolation may go (a few device buffers).
    PlaybackClock(double rate, double maxAheadFrames);

    // Forgets every figure; the position is 0 again.
    void reset();

    // The device's figure: frames had been heard at atSeconds (which never
    // goes back). Negative frames (the first buffers still queued) count
    // as 0.
    void anchor(double frames, double atSeconds);

    // The position in frames at nowSeconds: 0 before the first figure, never
    // less than an earlier result.
    double position(double nowSeconds);

    double rate() const { return rate_; }

private:
    struct Figure {
        double frames, at;
    };
    // The most figures that count (see kFigureSeconds).
    static constexpr int kKept = 32;

    // The highest recent figure extrapolated to now, held within maxAhead
    // of the highest figure.
    double devicePosition(double now) const;

    double rate_;
    double maxAhead_;
    Figure figures_[kKept] = {};
    int kept_ = 0, next_ = 0;  // how many figures are kept, where the next goes
    bool shown_ = false;
    double shownFrames_ = 0, shownTime_ = 0;
};

}  // namespace platform
