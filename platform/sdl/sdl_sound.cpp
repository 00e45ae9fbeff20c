// platform/sound.h on an SDL2 audio device.
//
// The device is opened for signed 16-bit frames at the rate asked for, with
// buffers of 8192 frames (186 ms at 44.1 kHz): on a busy machine SDL's
// audio thread may wait that long for a core before it must hand the next
// one over (512 frames, 12 ms, left the device dry hundreds of times a
// minute; 4096 still a dozen). The price is that a pause or a jump is heard
// up to one buffer late. SDL converts if the hardware wants something else.
// Its callback pulls from the source (which only copies what was decoded
// ahead) and counts the frames handed over.
//
// The clock. SDL 2.26 tells no device's latency, so it is worked out from
// when the callbacks run. SDL's thread calls back as soon as it has written
// the previous buffer, and it writes only as fast as the device takes it:
// PulseAudio asks for data until the stream holds its target, which SDL
// sets to one buffer (with the sink's own latency fitted inside it); ALSA
// and the others block in the same way on a queue of about one buffer. So
// when the callback runs, the buffer it fills is not queued yet and one
// buffer before it still waits to be heard: the frames heard then are the
// frames handed over before it less one buffer. A thread that ran late
// finds less queued than that, or reads the time late, so the figures are
// mostly late; the PlaybackClock that the figures and the moments of the
// callbacks feed (and the main thread reads) follows the highest of the
// recent ones. bench/avsync measures what is left of the error against a
// recording of the sink.
//
// When no device can be opened (no sound card, no sound server, a driver
// that is not there), the output opens SDL's dummy driver instead: the
// music plays silently, on the clock, and problem() says why. Drivers with
// no hardware clock (dummy, disk) only pace their callbacks with sleeps and
// run several percent off; for them the figure is the monotonic clock from
// start, and deviceClock() is false so the music keeps time by itself.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/playback_clock.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr int kBufferFrames = 8192;
// Extrapolation between callbacks runs out this many buffers past the last
// figure: a device that stops taking samples stops the clock soon.
constexpr double kAheadBuffers = 2.0;

class SdlSoundOutput final : public SoundOutput {
public:
    SdlSoundOutput() : clock_(44100, kAheadBuffers * kBufferFrames) {}

    bool open(int rate, int channels) override {
        close();
        problem_.clear();
        if (rate <= 0 || channels <= 0 || channels > 8) {
            problem_ = "no such format";
            return false;
        }
        if (!silent_ && !openDevice(rate, channels)) {
            // No device, no server, no such driver: play on SDL's silent
            // driver, so the production still runs on its clock. The choice
            // outweighs SDL_AUDIODRIVER and is the process's from then on.
            silentWhy_ = deviceProblem();
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            silent_ = true;
            std::fprintf(stderr, "no sound device: the music plays silently (%s)\n", silentWhy_.c_str());
        }
        if (silent_) {
            problem_ = silentWhy_;
            if (!openDevice(rate, channels)) {
                problem_ = deviceProblem();
                return false;
            }
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        hardwareClock_ = !driver || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "disk") != 0);
        {
            std::lock_guard<std::mutex> lock(clockMutex_);
            clock_ = PlaybackClock(rate_, kAheadBuffers * bufferFrames_);
        }
        frozen_ = 0;
        return true;
    }

    bool openDevice(int rate, int channels) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // see ensureVideo
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = Uint8(channels);
        want.samples = kBufferFrames;
        want.callback = &SdlSoundOutput::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        rate_ = have.freq;
        channels_ = have.channels;
        bufferFrames_ = have.samples ? have.samples : kBufferFrames;
        return true;
    }

    int sampleRate() const override { return device_ ? rate_ : 0; }

    bool start(SoundSource* source) override {
        if (device_ == 0) return false;
        stop();
        SDL_LockAudioDevice(device_);
        source_ = source;
        handed_ = 0;
        SDL_UnlockAudioDevice(device_);
        {
            std::lock_guard<std::mutex> lock(clockMutex_);
            clock_.reset();
        }
        frozen_ = 0;
        startSeconds_ = monotonicSeconds();
        playing_ = true;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void stop() override {
        if (!playing_) return;
        frozen_ = playedFrames();
        playing_ = false;
        SDL_PauseAudioDevice(device_, 1);
        // Taking the device lock waits for a callback still running.
        SDL_LockAudioDevice(device_);
        source_ = nullptr;
        SDL_UnlockAudioDevice(device_);
    }

    bool silent() const override { return device_ != 0 && silent_; }
    bool realTime() const override { return true; }
    bool deviceClock() const override { return hardwareClock_; }
    std::string problem() const override { return problem_; }

    void close() override {
        if (device_ == 0) return;
        stop();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    double playedFrames() override {
        if (!playing_) return frozen_;
        double now = monotonicSeconds();
        if (!hardwareClock_) return std::max(0.0, now - startSeconds_) * rate_;
        std::lock_guard<std::mutex> lock(clockMutex_);
        return clock_.position(now);
    }

private:
    // The driver asked for and what SDL said of it.
    static std::string deviceProblem() {
        const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        const char* error = SDL_GetError();
        std::string why = driver && *driver ? std::string(driver) + ": " : std::string();
        return why + (error && *error ? error : "no sound device");
    }

    // Audio thread, with SDL's device lock held.
    static void callback(void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<SdlSoundOutput*>(userdata);
        int frameBytes = int(sizeof(int16_t)) * self->channels_;
        int frames = frameBytes > 0 ? length / frameBytes : 0;
        if (self->source_ && frames > 0)
            self->source_->fill(reinterpret_cast<int16_t*>(stream), frames);
        else
            std::memset(stream, 0, size_t(length));
        self->handed_ += uint64_t(frames);
        if (!self->hardwareClock_) return;
        double heard = double(self->handed_) - double(frames) - double(self->bufferFrames_);
        double now = monotonicSeconds();
        std::lock_guard<std::mutex> lock(self->clockMutex_);
        self->clock_.anchor(heard, now);
    }

    SDL_AudioDeviceID device_ = 0;
    // Set by open on the main thread while no callback runs.
    int rate_ = 0, channels_ = 0, bufferFrames_ = kBufferFrames;
    bool hardwareClock_ = true;
    // On SDL's silent driver for want of a device; the choice is the
    // process's from then on (the driver hint stays), and silentWhy_ says
    // why. problem_: why the last open found no device or failed.
    bool silent_ = false;
    std::string silentWhy_, problem_;
    // Guarded by SDL's device lock: the callback owns them while playing.
    SoundSource* source_ = nullptr;
    uint64_t handed_ = 0;
    // Guarded by clockMutex_: written by the callback, read by the main thread.
    std::mutex clockMutex_;
    PlaybackClock clock_;
    // Main thread only.
    bool playing_ = false;
    double startSeconds_ = 0;
    double frozen_ = 0;
};

}  // namespace

// Never destroyed: the process may end while the device still plays (the
// demo exits from inside its frame step), and the audio thread must not
// meet an output torn down by static destruction.
SoundOutput& sdlSoundOutput() {
    static SdlSoundOutput* output = new SdlSoundOutput;
    return *output;
}

}  // namespace platform
