// The effects' pseudo-random generator (see fx/random.h).
#include "fx/random.h"

#include <cstring>

namespace {
uint32_t state = 1;
}

int32_t nextRandom() {
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFFu);
}

uint32_t randomState() { return state; }

void setRandomState(uint32_t newState) { state = newState; }

void seedRandomFromTime(float t) {
    uint32_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    // A 32-bit finaliser: every bit of the time reaches every bit of the state.
    bits ^= bits >> 16;
    bits *= 0x7FEB352Du;
    bits ^= bits >> 15;
    bits *= 0x846CA68Bu;
    bits ^= bits >> 16;
    state = bits;
}
