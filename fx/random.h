// The effects' pseudo-random generator. Each production holds one in its
// state (fx/production_state.h), so two productions never draw from each
// other's sequence and a rewind starts the sequence again.
//
// A linear congruential generator: its state starts at 1 (so loading draws
// the same sequence in every run), steps as state = state * 214013 +
// 2531011 (mod 2^32) and yields bits 16 to 30 of the new state, a number
// from 0 to 32767 (41, 18467, 6334, 26500, ...).
// The timeline seeds it from the music time before it draws a frame
// (seedFromTime), so the draws of the frame at time T are always the same
// draws, whatever frames came before.
#pragma once
#include <cstdint>

constexpr int32_t kRandomMax = 32767;

class Random {
public:
    int32_t next();
    // A state made from the bits of t: near times give unrelated sequences.
    void seedFromTime(float t);

    uint32_t state = 1;
};
