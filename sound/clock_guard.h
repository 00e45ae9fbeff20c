// Keeps the music clock honest against real time.
//
// The music's position comes from the sound output, which trusts its
// device. A device that swallows samples as fast as they come (a null sink)
// would race through the whole production in a second; one that stops
// taking them would freeze the picture for good. ClockGuard sits between
// the output's figure and the timeline: the position never leads the time
// that really passed since playback started by more than kLeadSeconds, and
// once the device runs clearly ahead (kAheadSeconds) or stops advancing
// for kStallSeconds, the clock follows real time from where it stood for the
// rest of the playback. A device that plays normally is passed through
// untouched, sample for sample. With no device figure at all (an output
// that only sleeps between buffers) the clock is real time alone.
//
// Real time is playing time: the clock is read every frame, so a step of
// the monotonic clock between two reads far longer than any frame
// (kStopSeconds) is the process standing stopped (SIGSTOP, a suspended
// machine), not music played. Real time leaves it out, so the production
// resumes where it stopped; a device's figure counts only what the device
// says it played meanwhile, and the stop is no stall.
//
// Plain arithmetic: the caller passes both times.
#pragma once

class ClockGuard {
public:
    static constexpr double kLeadSeconds = 0.1;
    static constexpr double kAheadSeconds = 1.0;
    static constexpr double kStallSeconds = 2.0;
    static constexpr double kStopSeconds = 0.5;

    enum class Fallback { None, RanAhead, Stalled };

    // Playback (re)starts at positionSeconds at the real time realSeconds.
    void start(double positionSeconds, double realSeconds);

    // The position to use, given the device's figure and the real time.
    // Never less than an earlier result.
    double position(double deviceSeconds, double realSeconds);
    // The position with no device figure: real time from the start.
    double position(double realSeconds);

    Fallback fallback() const { return fallback_; }

private:
    // realSeconds less the time the process stood stopped; a stop is
    // credited with playedSeconds (what a device played meanwhile).
    double playingTime(double realSeconds, double playedSeconds);

    double startPosition_ = 0, startReal_ = 0;
    double lastDevice_ = 0, lastAdvanceReal_ = 0;
    double shown_ = 0;
    Fallback fallback_ = Fallback::None;
    double fallbackPosition_ = 0, fallbackReal_ = 0;
    double lastRead_ = 0, lastReadDevice_ = 0;  // the previous call's times
    double stopped_ = 0;                         // seconds stood stopped since start
};
