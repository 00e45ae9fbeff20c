// DecodeAhead: a decoding thread that keeps the ring full, and a fill that
// only copies.
#include "sound/decode_ahead.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace {

// How often the thread looks for room when the ring was full: a small
// share of what the ring holds, so it never comes close to empty.
constexpr auto kPoll = std::chrono::milliseconds(20);

}  // namespace

DecodeAhead::DecodeAhead(int channels, size_t ringFrames)
    : ring_(ringFrames, channels), chunk_(std::make_unique<int16_t[]>(kChunkFrames * size_t(ring_.channels()))) {}

DecodeAhead::~DecodeAhead() { stop(); }

bool DecodeAhead::start(FrameSource* source, bool ahead) {
    stop();
    source_ = source;
    ended_.store(source == nullptr, std::memory_order_relaxed);
    underrun_.store(0, std::memory_order_relaxed);
    if (!ahead || !source) return false;
    decode(std::min(kPrefillFrames, ring_.capacity()));
    stopping_ = false;
    try {
        thread_ = std::thread(&DecodeAhead::run, this);
    } catch (const std::system_error&) {
        return false;  // no thread to be had: fill decodes for itself
    }
    return true;
}

void DecodeAhead::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    ring_.clear();
}

void DecodeAhead::decode(size_t frames) {
    while (frames > 0 && !ended_.load(std::memory_order_relaxed)) {
        const size_t want = std::min({frames, kChunkFrames, ring_.writable()});
        if (want == 0) return;
        const size_t got = source_->read(chunk_.get(), want);
        ring_.write(chunk_.get(), got);
        if (got < want) ended_.store(true, std::memory_order_release);
        frames -= want;
    }
}

void DecodeAhead::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        decode(ring_.writable());
        lock.lock();
        wake_.wait_for(lock, kPoll, [this] { return stopping_; });
    }
}

void DecodeAhead::fill(int16_t* out, size_t frames) {
    // The end is read before the ring: once it is set, every frame there
    // is to play is in the ring, and what the ring lacks is the end's.
    bool ended = ended_.load(std::memory_order_acquire);
    size_t got = ring_.read(out, frames);
    if (!thread_.joinable()) {
        // No thread: this one decodes, as the device asks.
        while (got < frames && !ended) {
            decode(frames - got);
            ended = ended_.load(std::memory_order_acquire);
            got += ring_.read(out + got * size_t(ring_.channels()), frames - got);
        }
    }
    if (got == frames) return;
    std::memset(out + got * size_t(ring_.channels()), 0, (frames - got) * size_t(ring_.channels()) * sizeof(int16_t));
    if (!ended) underrun_.fetch_add(frames - got, std::memory_order_relaxed);
}
