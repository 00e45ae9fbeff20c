// Music decoded ahead of the sound device.
//
// A sound device's callback must never wait: if it decodes, a busy machine
// that leaves the decoding late leaves the device without samples, and the
// listener hears the gap. DecodeAhead keeps a SampleRing (about 1.5 s)
// full from a FrameSource on a thread of its own; the device's callback
// (fill) only copies from the ring. What the ring lacks is played as
// silence and counted (underrunFrames), so the clock can leave it out.
//
// Without the thread (an offline output that pulls at its own pace, or a
// thread that could not be had), fill decodes what it needs on its own
// thread first; the samples are the same either way.
//
// Threads: start and stop belong to the owner's thread, with the device
// not pulling (before its start, after its stop). Between them the source
// belongs to the decoding thread and fill to the device's thread.
//
//   DecodeAhead feed(2);
//   feed.start(&stream, true);   // prefilled; the thread keeps it full
//   output->start(...);          // the device calls feed.fill(out, n)
//   output->stop();
//   feed.stop();                 // the stream is the owner's again
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/sample_ring.h"

// Where decoded frames come from.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Decodes up to frames interleaved frames into out; fewer only at the
    // end of the stream.
    virtual size_t read(int16_t* out, size_t frames) = 0;
};

class DecodeAhead {
public:
    static constexpr size_t kRingFrames = 65536;     // 1.49 s at 44.1 kHz
    static constexpr size_t kPrefillFrames = 16384;  // 0.37 s: decoded before the device starts
    static constexpr size_t kChunkFrames = 4096;     // decoded at a time

    explicit DecodeAhead(int channels, size_t ringFrames = kRingFrames);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Feeds from source, from an empty ring, until stop. With ahead, the
    // ring is prefilled here and a thread keeps it full; returns whether
    // that thread runs (false: fill decodes for itself).
    bool start(FrameSource* source, bool ahead);
    // Stops the thread and empties the ring; the source is the caller's
    // again, wherever decoding left it.
    void stop();

    // The device's side: exactly frames frames to out, the decoded ones
    // in order, then silence: past the end of the stream, or for want of
    // decoded frames (an underrun).
    void fill(int16_t* out, size_t frames);

    // Frames of silence fill played for want of decoded frames since start.
    uint64_t underrunFrames() const { return underrun_.load(std::memory_order_relaxed); }
    // Frames decoded and not yet played.
    size_t decodedAhead() const { return ring_.readable(); }
    bool threaded() const { return thread_.joinable(); }

private:
    // Decodes up to frames frames into the ring (the writer's side).
    void decode(size_t frames);
    void run();  // the decoding thread

    SampleRing ring_;
    std::unique_ptr<int16_t[]> chunk_;  // the writer's scratch
    FrameSource* source_ = nullptr;
    std::atomic<bool> ended_{false};  // the source has nothing more; set after its last frames are in the ring
    std::atomic<uint64_t> underrun_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by mutex_
};
