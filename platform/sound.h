// Sound output: where the music's samples go, and how far playback has got.
//
// The portable code sees one abstract SoundOutput. It is opened with a rate
// and a channel count, started with a SoundSource that it pulls interleaved
// signed 16-bit frames from, asked for how many frames have been heard, and
// stopped and closed. Which output the process uses is decided in one place,
// setSoundOutput (platform/sound.cpp); without a call the SDL audio device of
// platform/sdl/ is used.
//
//   platform::SoundOutput* out = platform::soundOutput();
//   out->open(44100, 2);        // false: no output available
//   out->start(&mySource);      // mySource.fill() now runs on the output's thread
//   double heard = out->playedFrames();
//   out->stop();                // no fill() runs any more once this returns
//   out->close();
//
// Threads. open, start, stop, close, playedFrames and sampleRate belong to
// the main thread. SoundSource::fill runs on the output's own thread: for
// the SDL device that is SDL's audio callback thread, from the moment start
// hands the source over until stop returns. The source is therefore owned by
// the output while it plays; the main thread may touch it again only after
// stop. The SDL device shares two things between its threads: the source
// pointer and the frame counter (guarded by SDL's device lock, which is held
// around every callback) and the clock's last figure (guarded by a mutex).
//
// The output with no device (NullSoundOutput, platform/null_sound.h) calls
// fill itself, on its owner's thread, as its owner moves its clock: a
// capture that renders frame by frame writes what it gets to a file, the
// benchmarks never move it. Call setSoundOutput with it before anything
// opens the output.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Writes exactly frames interleaved frames to out (silence once it has
    // nothing more to play). Runs on the output's thread; must not block,
    // and for a real-time output should only copy what was prepared ahead.
    virtual void fill(int16_t* out, int frames) = 0;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Sets the output up for rate frames per second of channels 16-bit
    // samples, silent until start. An open output is closed and opened
    // again. False when no output can be set up (the output is closed then).
    virtual bool open(int rate, int channels) = 0;
    // Frames per second that playedFrames counts in; 0 while closed.
    virtual int sampleRate() const = 0;
    // Begins pulling from source; playedFrames restarts at 0. False when
    // the output is not open.
    virtual bool start(SoundSource* source) = 0;
    // Stops pulling; the position stays where it was.
    virtual void stop() = 0;
    virtual void close() = 0;
    // Frames the listener has heard since start: 0 at the start, never
    // decreasing, advancing at sampleRate, silence after the source's end
    // included.
    virtual double playedFrames() = 0;
    // True when no sound device could be had and the open output plays to
    // nobody (the music runs on its clock, unheard).
    virtual bool silent() const { return false; }
    // True for an output that plays on a device in real time: its figure is
    // then held to the monotonic clock (sound/clock_guard.h), and its source
    // is decoded ahead of it on a thread of its own. An offline output's
    // clock is its own and is taken as it stands.
    virtual bool realTime() const { return false; }
    // False for a real-time output whose figure is only the monotonic clock
    // (a driver that paces itself with sleeps and plays to nobody): the
    // music then keeps time by real time itself, and leaves out the time a
    // stopped process stood.
    virtual bool deviceClock() const { return true; }
    // Why the last open found no device (silent) or failed: a short reason
    // ("pulseaudio: no sound server"); empty when there is none.
    virtual std::string problem() const { return {}; }
};

// The output in use: the one last set, or the SDL audio device.
SoundOutput* soundOutput();
// Selects the output for the whole process; null goes back to the SDL
// device. Call it before anything opens the output.
void setSoundOutput(SoundOutput* output);

}  // namespace platform
