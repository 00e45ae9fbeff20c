// CaptureSoundOutput: the sound output of a capture. There is no device:
// the clock is the capture's frame clock, and the music's samples are pulled
// as that clock advances and handed to the capture's file instead of a
// speaker.
//
// The clock counts on the music's own time line, so a capture that begins
// at `from` seconds reports from * rate frames right after start (start
// pulls and drops the music before that point). Frame i of the capture
// begins at from + i / fps; advanceToFrame(i) moves the clock there and
// hands back the samples in between, which are exactly what a listener
// would have heard while the frames before i were on screen.
//
// It is the null output (platform/null_sound.h) with the clock kept on the
// capture's frames. Everything runs on the main thread: fill is called from
// advanceToFrame and start, never from a thread of its own.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/null_sound.h"

class CaptureSoundOutput final : public platform::NullSoundOutput {
public:
    CaptureSoundOutput(double fromSeconds, double fps) : from_(fromSeconds), fps_(fps) {}

    // Starts the clock at the capture's first frame.
    bool start(platform::SoundSource* source) override;

    // The clock's position, in sample frames of the music, where capture
    // frame i begins.
    int64_t framePosition(int64_t i) const;
    // Moves the clock forward to where frame i begins and appends the
    // samples in between (interleaved) to heard. Nothing is pulled while
    // stopped; the clock moves all the same.
    void advanceToFrame(int64_t i, std::vector<int16_t>& heard);

private:
    double from_;
    double fps_;
};
