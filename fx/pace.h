// Music time and the effects' per-render changes.
//
// The production was timed on a display that shows 60 frames a second and
// draws each frame twice: 120 renders a second. Whatever an effect used to
// change by a fixed step per render (a shared spin angle, a frame counter,
// a step per parameter value) now changes by that step times the renders'
// worth of music time the call stands for, so the picture at music time T
// is the same at any frame rate, and a call that adds no time adds nothing.
//
// Layers hand their time to Effect::elapse. A parameter call's time is set
// around setParam by whoever calls it (the timeline's tracks); a caller
// that sets none stands for one render at the reference rate.
// Main thread only.
#pragma once
#include <cstdint>

inline constexpr double kReferenceRendersPerSecond = 120.0;

// Music seconds the setParam call in progress stands for.
double paramSeconds();

// Sets paramSeconds for its lifetime, then restores what was there.
class ParamSeconds {
public:
    explicit ParamSeconds(double seconds);
    ~ParamSeconds();
    ParamSeconds(const ParamSeconds&) = delete;
    ParamSeconds& operator=(const ParamSeconds&) = delete;

private:
    double saved_;
};

// Something that moved one step per reference render while a condition
// held: its steps follow the music time the condition has held, rounded to
// the nearest whole step, however that time was cut into calls.
class PacedSteps {
public:
    // Adds seconds of held time; returns the steps now due.
    int64_t take(double seconds);

private:
    double seconds_ = 0.0;
    int64_t taken_ = 0;
};
