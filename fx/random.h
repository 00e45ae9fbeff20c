// The process-wide pseudo-random generator every effect draws from.
//
// A linear congruential generator: its state starts at 1 (so loading draws
// the same sequence in every run), steps as state = state * 214013 +
// 2531011 (mod 2^32) and yields bits 16 to 30 of the new state, a number
// from 0 to 32767 (41, 18467, 6334, 26500, ...).
// The timeline seeds it from the music time before it draws a frame
// (seedRandomFromTime), so the draws of the frame at time T are always the
// same draws, whatever frames came before.
// Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t kRandomMax = 32767;

int32_t nextRandom();

// A state made from the bits of t: near times give unrelated sequences.
void seedRandomFromTime(float t);

// For tests: read or replace the generator's state.
uint32_t randomState();
void setRandomState(uint32_t state);
