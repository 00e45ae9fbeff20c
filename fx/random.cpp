// The effects' pseudo-random generator (see fx/random.h).
#include "fx/random.h"

#include <cstring>

int32_t Random::next() {
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFFu);
}

void Random::seedFromTime(float t) {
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
