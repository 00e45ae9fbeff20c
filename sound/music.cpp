// Music: the track decoded from its open file ahead of the platform's sound
// output, and its position in milliseconds.
#include "sound/music.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/files.h"
#include "platform/window.h"
#include "sound/mp3_stream.h"

Music::Music(const char* file) : path(file ? file : ""), feed(Mp3Stream::kChannels), output(platform::soundOutput()) {
    setUpOutput();  // the first set-up ("driver 1")
    open(file);
}

Music::~Music() {
    stop();
    output->close();
}

bool Music::setUpOutput() {
    if (failed_) return false;
    if (!output->open(kMixRate, Mp3Stream::kChannels)) {
        std::string why = output->problem();
        fail("Init Failed", "no sound output" + (why.empty() ? std::string() : ": " + why));
        return false;
    }
    if (output->silent() && !toldSilent) {
        toldSilent = true;
        std::string why = output->problem();
        logPrintf("no sound device: the music plays silently%s%s%s\r\n", why.empty() ? "" : " (", why.c_str(),
                  why.empty() ? "" : ")");
    }
    return true;
}

ErrorCode Music::open(const char* file) {
    // The second set-up ("driver 2"); reopening also stops any playback, so
    // the old stream is free to go.
    stop();
    if (!setUpOutput()) return Failed;
    channel = -1;
    lastMs = 0;
    startMs = 0;
    playing = false;
    path = file ? file : "";
    std::string why;
    std::FILE* opened = file ? platform::openFile(path, platform::OpenMode::Read, &why) : nullptr;
    if (!opened) return fail("File not found", why.empty() ? "no file given" : why);
    stream = std::make_unique<Mp3Stream>(opened);
    return Ok;
}

bool Music::startOutput() {
    // A real-time device gets the samples decoded ahead on a thread; an
    // offline one pulls at its own pace, decoded as it asks.
    feed.start(stream.get(), output->realTime());
    if (output->start(this)) return true;
    feed.stop();
    return false;
}

ErrorCode Music::play() {
    if (failed_) return Failed;
    stop();  // the stream belongs to this thread again
    if (!stream || !stream->start()) return fail("Unable to play", Mp3Stream::kNotDecodable);
    if (startMs > 0 && !stream->seek(int64_t(startMs) * kMixRate / 1000)) startMs = 0;
    lastMs = startMs;
    // Pan -1, both speakers at full level: the decoder's stereo frames go to
    // the output unchanged, a mono track on both channels.
    if (!startOutput()) return fail("Unable to play", "the sound output would not start");
    channel = 0;
    playing = true;
    guard.start(0, platform::monotonicSeconds());
    return Ok;
}

ErrorCode Music::stop() {
    timeMs();  // the last figure while it still moves
    output->stop();
    feed.stop();
    playing = false;  // the clock stays where it was
    return Ok;
}

int32_t Music::timeMs() {
    if (channel < 0 || !playing) return lastMs;
    int rate = output->sampleRate();
    if (rate <= 0) return lastMs;
    // What the device played, less the silence it played for want of
    // decoded frames: the music's own frames heard.
    double frames = output->playedFrames() - double(feed.underrunFrames());
    if (frames < 0) frames = 0;
    double device = frames / rate;
    double guarded = device;
    if (output->realTime()) {
        const double now = platform::monotonicSeconds();
        ClockGuard::Fallback before = guard.fallback();
        guarded = output->deviceClock() ? guard.position(device, now) : guard.position(now);
        if (before == ClockGuard::Fallback::None) {
            if (guard.fallback() == ClockGuard::Fallback::RanAhead)
                logPrintf("music> the sound device runs ahead of real time: the production follows the system clock\r\n");
            else if (guard.fallback() == ClockGuard::Fallback::Stalled)
                logPrintf("music> the sound device stopped playing: the production follows the system clock\r\n");
        }
    }
    // The device's own figure keeps its sample-exact rounding.
    double ms = guarded == device ? std::floor(frames * 1000.0 / rate) : std::floor(guarded * 1000.0);
    if (!(ms >= 0)) ms = 0;
    ms += startMs;
    if (ms > std::numeric_limits<int32_t>::max()) ms = std::numeric_limits<int32_t>::max();
    if (int32_t(ms) > lastMs) lastMs = int32_t(ms);
    return lastMs;
}

bool Music::seek(int32_t ms) {
    if (ms < 0) ms = 0;
    if (channel < 0) {  // not started: play starts there
        startMs = lastMs = ms;
        return true;
    }
    const bool wasPlaying = playing;
    if (wasPlaying) stop();  // the stream is this thread's again, the ring emptied
    int64_t frame = int64_t(ms) * kMixRate / 1000;
    const int64_t length = stream ? stream->lengthFrames() : -1;
    if (length >= 0 && frame > length) frame = length;  // silence from the end on
    const bool placed = stream && stream->seek(frame);
    if (placed) startMs = lastMs = ms;
    else startMs = lastMs;  // on from where it stopped
    if (wasPlaying && startOutput()) {
        playing = true;
        guard.start(0, platform::monotonicSeconds());
    }
    return placed;
}

void Music::fill(int16_t* out, int frames) {
    if (frames > 0) feed.fill(out, size_t(frames));
}

ErrorCode Music::fail(const char* text, const std::string& reason) {
    // Nothing reads the file or the ring any more.
    output->stop();
    feed.stop();
    const std::string detail = (path.empty() ? std::string("the music") : path) + ": " + reason;
    logPrintf("music> %s: %s\r\n", text, detail.c_str());
    const std::string box = std::string(text) + "\n" + detail;
    platform::messageBox(box.c_str(), "Exit Error");
    output->close();
    failed_ = true;
    return Failed;
}
