// NullSoundOutput: a sound output with no device, whose clock moves only
// when its owner says so. The headless runs use it: the benchmarks open it
// and never move it (the music's samples are not even decoded), the capture
// moves it frame by frame and keeps what it pulls for its file, the tests
// drive it by hand. Everything runs on the caller's thread: fill is called
// from advance, never from a thread of its own.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound.h"

namespace platform {

class NullSoundOutput : public SoundOutput {
public:
    bool open(int rate, int channels) override;  // any sane rate and count
    int sampleRate() const override { return open_ ? rate_ : 0; }
    bool start(SoundSource* source) override;  // the clock restarts at 0
    void stop() override { source_ = nullptr; }
    void close() override;
    double playedFrames() override { return double(position_); }

    int channels() const { return channels_; }
    int lastRate() const { return rate_; }  // of the last open, kept after close
    bool playing() const { return source_ != nullptr; }
    SoundSource* source() const { return source_; }

    // Moves the clock forward by frames. While playing, the source is pulled
    // for them: the samples are appended to heard (interleaved), or decoded
    // and dropped when heard is null.
    void advance(int64_t frames, std::vector<int16_t>* heard);
    // Sets the clock without pulling anything (a clock that jumps, for the
    // readers of the position).
    void setPosition(int64_t frames) { position_ = frames; }

private:
    bool open_ = false;
    int rate_ = 0;
    int channels_ = 0;
    SoundSource* source_ = nullptr;
    int64_t position_ = 0;  // frames since start
};

}  // namespace platform
