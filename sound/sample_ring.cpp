// SampleRing: two counts and a power-of-two buffer.
#include "sound/sample_ring.h"

#include <algorithm>
#include <cstring>

// Channels below 1 become 1. The frame count rounds up to a power of two, so 1000 gives 1024 with
// mask_ 1023, and 0 gives a one-frame ring.
SampleRing::SampleRing(size_t frames, int channels) : channels_(channels > 0 ? channels : 1) {
    size_t size = 1;
    while (size < frames) size <<= 1;
    mask_ = size - 1;
    samples_ = std::make_unique<int16_t[]>(size * size_t(channels_));
}

size_t SampleRing::readable() const {
    // Both counts are 64-bit and only ever grow, so their difference is the number of frames
    // waiting, whatever slot either count points at.
    return size_t(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

size_t SampleRing::writable() const { return capacity() - readable(); }

void SampleRing::copyIn(size_t at, const int16_t* in, size_t frames) {
    // A copy that crosses the buffer's end is split in two. At slot 1020 of 1024, 10 frames go 4
    // at the end and 6 at the start. When nothing wraps, the second memcpy moves no bytes.
    const size_t first = std::min(frames, capacity() - at);
    const size_t c = size_t(channels_);
    std::memcpy(samples_.get() + at * c, in, first * c * sizeof(int16_t));
    std::memcpy(samples_.get(), in + first * c, (frames - first) * c * sizeof(int16_t));
}

void SampleRing::copyOut(size_t at, int16_t* out, size_t frames) const {
    const size_t first = std::min(frames, capacity() - at);
    const size_t c = size_t(channels_);
    std::memcpy(out, samples_.get() + at * c, first * c * sizeof(int16_t));
    std::memcpy(out + first * c, samples_.get(), (frames - first) * c * sizeof(int16_t));
}

size_t SampleRing::write(const int16_t* in, size_t frames) {
    const uint64_t written = written_.load(std::memory_order_relaxed);  // ours
    const uint64_t read = read_.load(std::memory_order_acquire);       // the reader is done with them
    // A full ring takes nothing and returns 0 rather than overwrite unread frames.
    frames = std::min(frames, capacity() - size_t(written - read));
    if (frames == 0) return 0;
    copyIn(size_t(written) & mask_, in, frames);
    written_.store(written + frames, std::memory_order_release);
    return frames;
}

size_t SampleRing::read(int16_t* out, size_t frames) {
    const uint64_t read = read_.load(std::memory_order_relaxed);          // ours
    const uint64_t written = written_.load(std::memory_order_acquire);    // the writer's frames are whole
    frames = std::min(frames, size_t(written - read));
    if (frames == 0) return 0;
    copyOut(size_t(read) & mask_, out, frames);
    // The read count is published only after the copy, so the writer cannot reuse these slots
    // early.
    read_.store(read + frames, std::memory_order_release);
    return frames;
}

// Unread frames are dropped by moving the read count up to the written count.
void SampleRing::clear() { read_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed); }
