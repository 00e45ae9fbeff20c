// The lock-free sample ring between two threads, and the music decoded
// ahead of a scripted device: every frame in order, silence past the end,
// an underrun played as counted silence with nothing lost, a restart (a
// seek) with nothing stale left in the ring.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/decode_ahead.h"
#include "sound/sample_ring.h"

namespace {

// Frame i of a counting stream: two samples that name i.
int16_t left(int64_t i) { return int16_t(i & 0x7fff); }
int16_t right(int64_t i) { return int16_t(~i & 0x7fff); }

TEST(SampleRing, CarriesEveryFrameInOrderBetweenTwoThreads) {
    SampleRing ring(1000, 2);  // 1024 frames: it wraps thousands of times
    ASSERT_EQ(ring.capacity(), 1024u);
    constexpr int64_t kFrames = 3000000;
    std::thread writer([&] {
        std::vector<int16_t> chunk(2 * 700);
        uint32_t lcg = 1;
        for (int64_t next = 0; next < kFrames;) {
            lcg = lcg * 1664525u + 1013904223u;
            size_t want = std::min<int64_t>(1 + (lcg >> 8) % 700, kFrames - next);
            for (size_t k = 0; k < want; ++k) {
                chunk[2 * k] = left(next + int64_t(k));
                chunk[2 * k + 1] = right(next + int64_t(k));
            }
            size_t done = 0;
            while (done < want) {
                size_t n = ring.write(chunk.data() + 2 * done, want - done);
                if (n == 0) std::this_thread::yield();
                done += n;
            }
            next += int64_t(want);
        }
    });
    std::vector<int16_t> out(2 * 900);
    uint32_t lcg = 7;
    int64_t next = 0, wrong = 0;
    while (next < kFrames) {
        lcg = lcg * 1664525u + 1013904223u;
        size_t got = ring.read(out.data(), 1 + (lcg >> 8) % 900);
        if (got == 0) std::this_thread::yield();
        for (size_t k = 0; k < got; ++k, ++next)
            if (out[2 * k] != left(next) || out[2 * k + 1] != right(next)) ++wrong;
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ring.readable(), 0u);
    int16_t spare[4] = {0, 0, 0, 0};
    EXPECT_EQ(ring.read(spare, 2), 0u);
}

// A counting stream of length frames. Up to `allowed` frames it answers at
// once; past that, a read waits until the test allows more (a decoder the
// machine leaves late).
class CountingSource final : public FrameSource {
public:
    explicit CountingSource(int64_t length) : length_(length) {}

    size_t read(int16_t* out, size_t frames) override {
        std::unique_lock<std::mutex> lock(mutex_);
        int64_t end = std::min(length_, next_ + int64_t(frames));
        opened_.wait(lock, [&] { return end <= allowed_; });
        size_t n = size_t(end - next_);
        for (size_t k = 0; k < n; ++k) {
            out[2 * k] = left(next_ + int64_t(k));
            out[2 * k + 1] = right(next_ + int64_t(k));
        }
        next_ = end;
        return n;
    }
    void allow(int64_t frames) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            allowed_ = frames;
        }
        opened_.notify_all();
    }
    void seek(int64_t frame) { next_ = frame; }  // while nothing reads

private:
    int64_t length_, next_ = 0, allowed_ = INT64_MAX;
    std::mutex mutex_;
    std::condition_variable opened_;
};

// The device's side: pulls frames and says where the stream stood in them
// (-1 for silence).
std::vector<int64_t> pull(DecodeAhead& feed, size_t frames) {
    std::vector<int16_t> out(2 * frames, 123);
    feed.fill(out.data(), frames);
    std::vector<int64_t> at(frames);
    for (size_t k = 0; k < frames; ++k) {
        int16_t l = out[2 * k], r = out[2 * k + 1];
        at[k] = l == 0 && r == 0 ? -1 : int64_t(l);
        EXPECT_TRUE((l == 0 && r == 0) || r == int16_t(~l & 0x7fff)) << "frame " << k << " is no stream frame";
    }
    return at;
}

// Waits (without timing anything) until the decoder is at least frames ahead.
void awaitAhead(const DecodeAhead& feed, size_t frames) {
    for (int i = 0; i < 5000 && feed.decodedAhead() < frames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(feed.decodedAhead(), frames);
}

TEST(DecodeAhead, PlaysEveryFrameThenSilenceWithOrWithoutItsThread) {
    for (bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "decoding thread" : "decoded as the device asks");
        constexpr int64_t kLength = 150000;  // longer than the ring
        CountingSource source(kLength);
        DecodeAhead feed(2);
        EXPECT_EQ(feed.start(&source, ahead), ahead);
        if (ahead) {
            EXPECT_GE(feed.decodedAhead(), DecodeAhead::kPrefillFrames);  // before the device starts
        }
        int64_t next = 0, silent = 0;
        while (next + silent < kLength + 5000) {
            if (ahead && next < kLength) awaitAhead(feed, size_t(std::min<int64_t>(4096, kLength - next)));
            for (int64_t at : pull(feed, 4096)) {
                if (at < 0) {
                    ++silent;
                } else {
                    ASSERT_EQ(silent, 0) << "music after silence";
                    ASSERT_EQ(at, next & 0x7fff);
                    ++next;
                }
            }
        }
        EXPECT_EQ(next, kLength);
        EXPECT_EQ(feed.underrunFrames(), 0u) << "the end's silence is no underrun";
        feed.stop();
    }
}

TEST(DecodeAhead, AnUnderrunIsCountedSilenceThatLosesNothing) {
    CountingSource source(100000);
    source.allow(DecodeAhead::kPrefillFrames);  // the thread's first read waits
    DecodeAhead feed(2);
    ASSERT_TRUE(feed.start(&source, true));
    std::vector<int64_t> first = pull(feed, 20000);
    for (int64_t k = 0; k < int64_t(DecodeAhead::kPrefillFrames); ++k) ASSERT_EQ(first[size_t(k)], k);
    for (size_t k = DecodeAhead::kPrefillFrames; k < first.size(); ++k) ASSERT_EQ(first[k], -1);
    EXPECT_EQ(feed.underrunFrames(), 20000 - DecodeAhead::kPrefillFrames);

    source.allow(INT64_MAX);
    awaitAhead(feed, 4096);
    std::vector<int64_t> next = pull(feed, 4096);
    for (size_t k = 0; k < next.size(); ++k) ASSERT_EQ(next[k], int64_t(DecodeAhead::kPrefillFrames + k));
    EXPECT_EQ(feed.underrunFrames(), 20000 - DecodeAhead::kPrefillFrames);
    feed.stop();
}

TEST(DecodeAhead, ARestartPlaysFromWhereTheSourceWasPutNothingStale) {
    CountingSource source(200000);
    DecodeAhead feed(2);
    ASSERT_TRUE(feed.start(&source, true));
    awaitAhead(feed, 30000);
    pull(feed, 1000);
    for (int64_t to : {5000, 90000, 0}) {  // back, forward, back to the start
        SCOPED_TRACE(to);
        feed.stop();
        EXPECT_EQ(feed.decodedAhead(), 0u);
        source.seek(to);
        ASSERT_TRUE(feed.start(&source, true));
        std::vector<int64_t> heard = pull(feed, 4096);
        for (size_t k = 0; k < heard.size(); ++k) ASSERT_EQ(heard[k], (to + int64_t(k)) & 0x7fff);
        EXPECT_EQ(feed.underrunFrames(), 0u);
    }
    feed.stop();
}

}  // namespace
