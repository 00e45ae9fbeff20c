// The music track, and its playback position as the production's clock.
//
// Music opens the file (platform::openFile: regular files only, never a
// wait) and decodes it as it plays (Mp3Stream over the open file, so memory
// stays flat however long the file), through a DecodeAhead: for a device
// that plays in real time a thread of its own decodes about 1.5 s ahead
// and the device's callback only copies, so a busy machine does not leave
// the device without samples. An offline output (the capture's) pulls the
// same samples, decoded as it asks. It plays once through the platform's
// sound output (platform/sound.h). timeMs is the clock the demo runs on: 0
// when playback starts, never decreasing, advancing at the output's sample
// rate; after the end of the track it goes on over silence at the same rate.
//
// Every failure is fatal, in one place (fail): log.txt gets the failure's
// text with the file and the reason ("File not found: ./data/qv3.mp3: is a
// FIFO, not a file"), then a box captioned "Exit Error" says the same, then
// the output is closed and the music stays silent for good (failed() says
// so; its owner ends the program, with status 1). No sound device
// (or no sound server) is no failure: the music plays silently on its
// clock, and log.txt says why.
//
// The output's figure goes through a ClockGuard, so a device that runs
// ahead or stalls cannot drag the production with it (the first time the
// guard takes over, log.txt says so), and a process stopped for a while
// (SIGSTOP, a suspended machine) resumes where it stopped. Silence the
// device played for want of decoded samples is left out of the clock.
//
// Threads: everything here is called from the main thread. While playing,
// the output's thread calls fill, which only copies from the decoder's ring;
// the decoding thread runs from play (or a seek) to stop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kernel/error.h"
#include "platform/sound.h"
#include "sound/clock_guard.h"
#include "sound/decode_ahead.h"

class Mp3Stream;

class Music : private platform::SoundSource {
public:
    static constexpr int kMixRate = 44100;

    // Sets the sound output up, then open(path).
    explicit Music(const char* path);
    ~Music() override;
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Sets the sound output up again and opens the file. The data is not
    // examined here. Failed once the music has failed.
    ErrorCode open(const char* path);
    // Starts playback from the first sample; a stream that cannot be
    // decoded fails here. Failed once the music has failed.
    ErrorCode play();
    // True once a failure has shown its box: nothing plays any more.
    bool failed() const { return failed_; }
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

    // Frames decoded ahead of the device now, and frames of silence the
    // device played for want of them since playback last started.
    size_t decodedAheadFrames() const { return feed.decodedAhead(); }
    uint64_t underrunFrames() const { return feed.underrunFrames(); }

private:
    void fill(int16_t* out, int frames) override;  // the output's thread
    // Logs "text: path: reason", shows text and "path: reason" in the box,
    // closes the output and leaves the music failed; returns Failed.
    ErrorCode fail(const char* text, const std::string& reason);
    bool setUpOutput();
    // The decoder and the output started from where the stream stands.
    bool startOutput();

    std::string path;
    int32_t channel = -1;                 // -1 until play
    std::unique_ptr<Mp3Stream> stream;    // created by open, over the open file
    DecodeAhead feed;
    platform::SoundOutput* output;
    int32_t lastMs = 0;
    int32_t startMs = 0;  // where the output's count of played frames began
    bool playing = false;
    ClockGuard guard;
    bool toldSilent = false;
    bool failed_ = false;
};
