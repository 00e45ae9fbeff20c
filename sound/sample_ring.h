// A ring of interleaved 16-bit sample frames between one writer thread and
// one reader thread, without locks: the decoder writes, the sound device's
// callback reads, and neither ever waits for the other.
//
// Each side moves only its own count (frames written, frames read, both
// ever increasing); a count is published with release and read with
// acquire, so the frames a side sees counted are whole. clear and the
// constructor belong to a moment when neither side runs.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class SampleRing {
public:
    // Room for at least frames frames (rounded up to a power of two).
    SampleRing(size_t frames, int channels);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    size_t capacity() const { return mask_ + 1; }
    int channels() const { return channels_; }

    // Frames waiting to be read; exact for the reader, a lower bound for
    // the writer.
    size_t readable() const;
    // Frames that can be written now; exact for the writer, a lower bound
    // for the reader.
    size_t writable() const;

    // Writer: copies up to frames frames from in; returns how many.
    size_t write(const int16_t* in, size_t frames);
    // Reader: copies up to frames frames to out; returns how many.
    size_t read(int16_t* out, size_t frames);

    // Empties the ring. Neither side may run meanwhile.
    void clear();

private:
    void copyIn(size_t at, const int16_t* in, size_t frames);
    void copyOut(size_t at, int16_t* out, size_t frames) const;

    size_t mask_;
    int channels_;
    std::unique_ptr<int16_t[]> samples_;
    // Apart, so the two threads' counts do not share a cache line.
    alignas(64) std::atomic<uint64_t> written_{0};
    alignas(64) std::atomic<uint64_t> read_{0};
};
