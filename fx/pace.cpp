// The music time a parameter call stands for (see fx/pace.h).
#include "fx/pace.h"

#include <cmath>

namespace {
double current = 1.0 / kReferenceRendersPerSecond;
}

double paramSeconds() { return current; }

// Zero or negative time is stored as 0, so calls made under it add no steps.
ParamSeconds::ParamSeconds(double seconds) : saved_(current) { current = seconds > 0.0 ? seconds : 0.0; }

ParamSeconds::~ParamSeconds() { current = saved_; }

int64_t PacedSteps::take(double seconds) {
    if (seconds > 0.0) seconds_ += seconds;
    // Rounded over the total held time: 0.0125 seconds is 1.5 renders, giving 2 due.
    const int64_t due = int64_t(std::floor(0.5 + seconds_ * kReferenceRendersPerSecond));
    const int64_t steps = due > taken_ ? due - taken_ : 0;
    taken_ += steps;
    return steps;
}
