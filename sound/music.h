// The music track, and its playback position as the production's clock.
//
// Music reads the whole file into memory in one read, decodes it from there
// (Mp3Stream) and plays it once through the platform's sound output
// (platform/sound.h). timeMs is the clock the demo runs on: 0 when playback
// starts, never decreasing, advancing at the output's sample rate; after the
// end of the track it goes on over silence at the same rate.
//
// Every failure is fatal: a box captioned "Exit Error" with the failure's
// text, then the output is closed and the process ends with status 1.
//
// The output's figure goes through a ClockGuard, so a device that runs
// ahead or stalls cannot drag the production with it; the first time the
// guard takes over, log.txt says so.
//
// Threads: everything here is called from the main thread. While playing,
// the output's thread calls fill, which alone uses the decoder; play hands
// the decoder over by starting the output and stop takes it back.
#pragma once
#include <cstdint>
#include <cstddef>
#include <memory>

#include "kernel/error.h"
#include "platform/sound.h"
#include "sound/clock_guard.h"

class Mp3Stream;

class Music : private platform::SoundSource {
public:
    static constexpr int kMixRate = 44100;

    // Sets the sound output up, then open(path).
    explicit Music(const char* path);
    ~Music() override;
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Sets the sound output up again and loads the whole file. The data is
    // not examined here. Returns Ok or does not return.
    ErrorCode open(const char* path);
    // Starts playback from the first sample; a stream that cannot be
    // decoded ends the process here. Returns Ok or does not return.
    ErrorCode play();
    // Stops playback; the position stays where it was. Returns Ok.
    ErrorCode stop();
    // The playback position in milliseconds; 0 before play.
    int32_t timeMs();
    // Moves playback to ms from the track's first sample, to the sample,
    // playing or not (play then starts there; past the end is silence).
    // timeMs reads ms at once and runs on from there, never backwards
    // until the next seek. False, with nothing changed, when the decoder
    // cannot go there.
    bool seek(int32_t ms);

    // The file's bytes as read, for tools that decode the track themselves
    // (decodeMp3 in sound/mp3_stream.h).
    const uint8_t* fileData() const { return bytes.get(); }
    size_t fileSize() const { return byteCount; }

private:
    void fill(int16_t* out, int frames) override;  // the output's thread
    [[noreturn]] void fail(const char* text);
    void setUpOutput();

    int32_t channel = -1;                 // -1 until play
    std::unique_ptr<Mp3Stream> stream;    // created by open
    std::unique_ptr<uint8_t[]> bytes;     // the whole file; the stream plays from it
    size_t byteCount = 0;
    platform::SoundOutput* output;
    int32_t lastMs = 0;
    int32_t startMs = 0;  // where the output's count of played frames began
    bool playing = false;
    ClockGuard guard;
    bool toldSilent = false;
};
