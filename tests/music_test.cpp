// Music: the clock on SDL's dummy device, the clock and samples through an
// output driven frame by frame (as an offline capture drives it) and
// through a scripted real-time device fed by the decoding thread, the fatal
// failures with the file and the reason, no sound device, and a process
// stopped for a while.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kernel/error.h"
#include "platform/null_sound.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "sound/mp3_stream.h"
#include "sound/music.h"
#include "tests/music_tracks.h"
#include "tests/support/test_support.h"

namespace {

// The output with no device, watched: the test pulls samples and sets the
// clock.
class ManualOutput : public platform::NullSoundOutput {
public:
    int opens = 0, closes = 0;
    int failOpen = 0;     // the set-up (1 or 2) that fails; 0 none
    bool report = false;  // tell stderr when closed (child processes)

    bool open(int rate, int channels) override {
        ++opens;
        if (opens == failOpen) return false;
        EXPECT_EQ(channels, 2);
        return NullSoundOutput::open(rate, channels);
    }
    void close() override {
        ++closes;
        if (report) std::fprintf(stderr, "output closed\n");
        NullSoundOutput::close();
    }

    // What a capture does for one picture frame: pull its samples, advance.
    std::vector<int16_t> pull(int count) {
        std::vector<int16_t> out;
        advance(count, &out);
        return out;
    }
};

struct OutputSelection {
    explicit OutputSelection(platform::SoundOutput* o) { platform::setSoundOutput(o); }
    ~OutputSelection() { platform::setSoundOutput(nullptr); }
};

// Makes a track of seconds at path and returns its samples as decoded
// whole (empty when either failed).
std::vector<int16_t> makeDecodedTrack(const char* path, double seconds) {
    std::vector<int16_t> decoded;
    if (!test::makeTrack(path, seconds)) return decoded;
    std::string file = test::readFile(path);
    if (!decodeMp3(reinterpret_cast<const uint8_t*>(file.data()), file.size(), decoded)) decoded.clear();
    return decoded;
}

TEST(Music, PlaysFromTheOpenFileThroughAnOutputDrivenFrameByFrame) {
    test::TempDir dir;
    const std::vector<int16_t> decoded = makeDecodedTrack("t.mp3", 0.4);
    ASSERT_FALSE(decoded.empty());

    ManualOutput output;
    OutputSelection selection(&output);
    Music music("t.mp3");
    EXPECT_EQ(output.opens, 2);  // set up by the constructor, then by open
    ASSERT_EQ(std::remove("t.mp3"), 0);  // it plays from the file it opened

    EXPECT_EQ(music.timeMs(), 0);
    ASSERT_EQ(music.play(), Ok);
    EXPECT_EQ(music.timeMs(), 0);
    std::vector<int16_t> heard;
    const int kFrame = 735;  // one picture at 60 per second
    for (int i = 0; i < 60; ++i) {
        std::vector<int16_t> part = output.pull(kFrame);
        heard.insert(heard.end(), part.begin(), part.end());
        ASSERT_EQ(music.timeMs(), int32_t(output.playedFrames() * 1000 / 44100)) << "frame " << i;
    }
    // The track, then silence: a second of frames against 0.4 s of music.
    ASSERT_EQ(heard.size(), 60u * kFrame * 2);
    ASSERT_LT(decoded.size(), heard.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), heard.begin()));
    for (size_t i = decoded.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << "sample " << i;
    EXPECT_EQ(music.timeMs(), 1000);

    output.setPosition(22050);  // a clock that stepped back is not followed
    EXPECT_EQ(music.timeMs(), 1000);
    EXPECT_EQ(music.stop(), Ok);
    EXPECT_EQ(output.source(), nullptr);
}

// A seek lands on the sample, before or during playback, forwards or back;
// the clock reads the new place at once and runs on from it.
TEST(Music, SeeksToTheSampleAndTheClockFollowsAtOnce) {
    test::TempDir dir;
    const std::vector<int16_t> decoded = makeDecodedTrack("t.mp3", 1.0);
    ASSERT_FALSE(decoded.empty());
    ASSERT_EQ(decoded.size(), 44100u * 2);

    ManualOutput output;
    OutputSelection selection(&output);
    Music music("t.mp3");
    auto heardFrom = [&](int32_t ms) {
        std::vector<int16_t> part = output.pull(735);
        return std::equal(part.begin(), part.end(), decoded.begin() + int64_t(ms) * 441 / 10 * 2);
    };
    EXPECT_TRUE(music.seek(250));  // before play: play starts there
    EXPECT_EQ(music.timeMs(), 250);
    ASSERT_EQ(music.play(), Ok);
    EXPECT_EQ(music.timeMs(), 250);
    EXPECT_TRUE(heardFrom(250));
    EXPECT_EQ(music.timeMs(), 250 + 16);

    struct Case {
        int32_t to;
        bool heard;  // false: past the end, silence
    } cases[] = {{700, true}, {100, true}, {0, true}, {5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ASSERT_TRUE(music.seek(c.to));
        EXPECT_EQ(music.timeMs(), c.to);
        if (c.heard) {
            EXPECT_TRUE(heardFrom(c.to));
        } else {
            std::vector<int16_t> part = output.pull(735);
            EXPECT_EQ(part, std::vector<int16_t>(part.size(), 0));
        }
        EXPECT_EQ(music.timeMs(), c.to + 16);
        output.setPosition(0);  // a device figure that steps back is not followed
        EXPECT_EQ(music.timeMs(), c.to + 16);
    }
    EXPECT_EQ(music.stop(), Ok);
}

// Reads the clock once a frame (every 16 ms), as the player does, for
// seconds; the last figure.
int32_t readFor(Music& music, double seconds) {
    const double until = platform::monotonicSeconds() + seconds;
    int32_t now = music.timeMs();
    while (platform::monotonicSeconds() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        now = music.timeMs();
    }
    return now;
}

TEST(Music, ClockOnTheDummyDeviceStartsAtZeroAndKeepsRealTimePastTheEnd) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed; a real one is fine too
    test::TempDir dir;
    ASSERT_TRUE(test::makeTrack("short.mp3", 0.3));
    Music music("short.mp3");
    ASSERT_EQ(music.play(), Ok);
    double start = platform::monotonicSeconds();
    int32_t first = music.timeMs();
    EXPECT_LE(first, 50);
    int32_t previous = first;
    for (int i = 0; i < 1000; ++i) {
        int32_t now = music.timeMs();
        ASSERT_GE(now, previous) << "read " << i;
        previous = now;
    }
    int32_t later = readFor(music, 2.0);
    double elapsedMs = (platform::monotonicSeconds() - start) * 1000.0;
    // Over two seconds, well past the 0.3 s track, at the real-time rate.
    EXPECT_NEAR(double(later - first), elapsedMs, 0.02 * elapsedMs);
    EXPECT_GT(later, 1500);
    EXPECT_EQ(music.stop(), Ok);
    int32_t stopped = music.timeMs();
    EXPECT_GE(stopped, later);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(music.timeMs(), stopped);
}

// A process stopped for 1.5 s (SIGSTOP; a suspended machine stops it the
// same way) resumes where it stopped on the silent clock, as it does on a
// sound device, instead of jumping on by the time it stood.
TEST(Music, TheSilentClockResumesWhereAStoppedProcessStopped) {
    test::TempDir dir;
    ASSERT_TRUE(test::makeTrack("t.mp3", 0.3));
    test::ChildResult r = test::runChild([] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Music music("t.mp3");
        music.play();
        int32_t before = readFor(music, 0.3);
        const pid_t self = getpid();
        const pid_t waker = fork();
        if (waker == 0) {
            ::close(1);
            ::close(2);
            usleep(1500000);
            kill(self, SIGCONT);
            _exit(0);
        }
        raise(SIGSTOP);
        int32_t resumed = music.timeMs();
        int32_t after = readFor(music, 0.3);
        waitpid(waker, nullptr, 0);
        std::printf("clock %d %d %d\n", int(before), int(resumed), int(after));
        music.stop();
    });
    ASSERT_TRUE(r.exited) << r.output;
    int before = -1, resumed = -1, after = -1;
    size_t at = r.output.find("clock ");
    ASSERT_NE(at, std::string::npos) << r.output;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at, "clock %d %d %d", &before, &resumed, &after), 3) << r.output;
    EXPECT_GE(before, 250);
    EXPECT_LT(resumed - before, 100) << "the 1.5 s the process stood counted as playing";
    EXPECT_NEAR(after - resumed, 300, 60) << "real time again once it runs";
}

// A real-time device the test drives: it pulls as a device's callback does
// (on the test's thread), while the music's own thread decodes ahead.
class ScriptedDevice final : public ManualOutput {
public:
    bool realTime() const override { return true; }
};

// Waits (without timing anything) until the music has decoded frames ahead.
void awaitDecoded(const Music& music, size_t frames) {
    for (int i = 0; i < 5000 && music.decodedAheadFrames() < frames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Music, ARealTimeDeviceHearsTheTrackDecodedAheadAcrossSeeksAndAPause) {
    test::TempDir dir;
    const std::vector<int16_t> decoded = makeDecodedTrack("t.mp3", 3.0);
    ASSERT_FALSE(decoded.empty());
    ASSERT_EQ(decoded.size(), 3u * 44100 * 2);

    ScriptedDevice device;
    OutputSelection selection(&device);
    Music music("t.mp3");
    // The device's callback: 4096 frames, which must be the track's from
    // frame on.
    auto hears = [&](int64_t frame) {
        awaitDecoded(music, 4096);
        std::vector<int16_t> part = device.pull(4096);
        return std::equal(part.begin(), part.end(), decoded.begin() + frame * 2);
    };
    ASSERT_EQ(music.play(), Ok);
    EXPECT_GE(music.decodedAheadFrames(), DecodeAhead::kPrefillFrames) << "decoded before the device starts";
    EXPECT_TRUE(hears(0));
    EXPECT_TRUE(hears(4096));
    for (int32_t to : {2000, 500, 1200}) {  // forward, back, forward: nothing of the old place is heard
        SCOPED_TRACE(to);
        ASSERT_TRUE(music.seek(to));
        EXPECT_EQ(music.timeMs(), to);
        EXPECT_TRUE(hears(int64_t(to) * 441 / 10));
    }
    // Paused and resumed as the studio does it.
    music.stop();
    ASSERT_TRUE(music.seek(700));
    ASSERT_EQ(music.play(), Ok);
    EXPECT_EQ(music.timeMs(), 700);
    EXPECT_TRUE(hears(700 * 441 / 10));
    EXPECT_EQ(music.underrunFrames(), 0u);
    music.stop();
}

// A device that takes more than was decoded (the decoding thread left far
// behind) plays silence: the music resumes after it with nothing lost, and
// the clock counts the music heard, not the silence.
TEST(Music, SilenceForWantOfDecodedSamplesDelaysTheMusicAndTheClock) {
    test::TempDir dir;
    const std::vector<int16_t> decoded = makeDecodedTrack("t.mp3", 3.0);
    ASSERT_FALSE(decoded.empty());

    ScriptedDevice device;
    OutputSelection selection(&device);
    Music music("t.mp3");
    ASSERT_EQ(music.play(), Ok);
    // 2.5 s in one callback: more than the decoder keeps ahead.
    constexpr int64_t kTaken = 110250;
    std::vector<int16_t> heard(kTaken * 2, 1);
    device.source()->fill(heard.data(), int(kTaken));
    const int64_t silent = int64_t(music.underrunFrames());
    ASSERT_GT(silent, 0);
    const int64_t music1 = kTaken - silent;
    EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + music1 * 2, decoded.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + music1 * 2, heard.end(), [](int16_t v) { return v == 0; }));
    awaitDecoded(music, 4096);
    std::vector<int16_t> next = device.pull(4096);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), decoded.begin() + music1 * 2)) << "the music goes on where it was";

    // The device has heard the silence and half a second of music: the
    // clock says half a second. (Real time passes first, which the clock
    // may not lead.)
    device.setPosition(0);
    readFor(music, 0.6);
    device.setPosition(silent + 22050);
    EXPECT_EQ(music.timeMs(), 500);
    music.stop();
}

// A silent device whose figure races 100x ahead of the wall clock, as a
// null sink that swallows samples as fast as they come.
class RacingOutput final : public ManualOutput {
public:
    bool start(platform::SoundSource* s) override {
        started = platform::monotonicSeconds();
        return ManualOutput::start(s);
    }
    double playedFrames() override { return 100 * (platform::monotonicSeconds() - started) * sampleRate(); }
    bool silent() const override { return true; }
    bool realTime() const override { return true; }
    double started = 0;
};

TEST(Music, ARacingDeviceCannotDragTheClockAheadOfRealTimeAndLogTxtSaysSo) {
    test::TempDir dir;
    ASSERT_TRUE(test::makeTrack("t.mp3", 0.3));
    RacingOutput output;
    OutputSelection selection(&output);
    Music music("t.mp3");
    ASSERT_EQ(music.play(), Ok);
    double start = platform::monotonicSeconds();
    int32_t last = 0;
    while (platform::monotonicSeconds() - start < 0.1) {
        last = music.timeMs();
        double realMs = (platform::monotonicSeconds() - start) * 1000.0;
        ASSERT_LE(last, realMs + 1000 * ClockGuard::kLeadSeconds + 5);
    }
    EXPECT_GT(last, 0);
    music.stop();
    std::string log = test::readFile("log.txt");
    const std::string lines[] = {"no sound device: the music plays silently\r\n",
                                 "music> the sound device runs ahead of real time"};
    for (const std::string& line : lines) {
        size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "said twice: " << log;
    }
}

struct FailureCase {
    const char* name;
    const char* path;        // in the test's folder: good.mp3 plays, the others are what they say
    int failOpen;            // with a ManualOutput failing that set-up; -1: the SDL device
    const char* audioDriver; // SDL_AUDIODRIVER for the SDL device, null to keep
    bool constructs;         // the constructor returns; play fails
    const char* text;        // the box's first line; null: no failure, the music plays
    const char* reason;      // the line after it, or what log.txt says when it plays
};

const FailureCase kFailures[] = {
    {"file missing", "missing.mp3", 0, nullptr, false, "File not found", "missing.mp3: no such file"},
    {"file missing, SDL device", "missing.mp3", -1, nullptr, false, "File not found", "missing.mp3: no such file"},
    {"permission denied", "locked.mp3", 0, nullptr, false, "File not found", "locked.mp3: permission denied"},
    {"a folder", "folder.mp3", 0, nullptr, false, "File not found", "folder.mp3: is a folder, not a file"},
    {"a FIFO", "fifo.mp3", 0, nullptr, false, "File not found", "fifo.mp3: is a FIFO, not a file"},
    {"text, not a track", "text.mp3", 0, nullptr, true, "Unable to play", "text.mp3: not a decodable MP3 stream"},
    {"empty file", "empty.mp3", 0, nullptr, true, "Unable to play", "empty.mp3: not a decodable MP3 stream"},
    {"text, SDL device", "text.mp3", -1, nullptr, true, "Unable to play", "text.mp3: not a decodable MP3 stream"},
    {"first set-up fails", "good.mp3", 1, nullptr, false, "Init Failed", "good.mp3: no sound output"},
    {"second set-up fails", "good.mp3", 2, nullptr, false, "Init Failed", "good.mp3: no sound output"},
    {"no such audio driver", "good.mp3", -1, "no-such-driver", true, nullptr,
     "no sound device: the music plays silently (no-such-driver: "},
    {"no sound server", "good.mp3", -1, "pulseaudio", true, nullptr,
     "no sound device: the music plays silently (pulseaudio: "},
};

// Prints every line the log gets, so the order of log and box shows.
class EchoLog final : public LogSink {
public:
    void showLog(const char* text) override {
        const char* last = text;
        for (const char* p = text; *p; ++p)
            if (p[0] == '\n' && p[1]) last = p + 1;
        std::fprintf(stderr, "log: %s", last);
    }
};

// A failure is logged, then boxed, the output closed, and the music stays
// failed: nothing plays and no second box comes. Its owner ends the program
// (the demo's run ends with status 1).
TEST(Music, FailuresAreLoggedThenBoxedWithTheFileAndTheReasonAndStayFailed) {
    test::TempDir dir;
    ASSERT_TRUE(test::makeTrack("good.mp3", 0.2));
    {
        std::FILE* f = std::fopen("text.mp3", "wb");
        for (int i = 0; i < 100; ++i) std::fputs("no frames in here at all\n", f);
        std::fclose(f);
        std::fclose(std::fopen("empty.mp3", "wb"));
        std::fclose(std::fopen("locked.mp3", "wb"));
        ::chmod("locked.mp3", 0);
        ::mkdir("folder.mp3", 0700);
        ASSERT_EQ(::mkfifo("fifo.mp3", 0600), 0);
        ::chmod(".", 0777);  // for the unprivileged child below
    }
    const std::string noServer = "unix:" + dir.path() + "/no-server";
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        std::remove("log.txt");
        test::ChildResult r = test::runChild([&] {
            // Root reads any file: the locked one is tried as nobody.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::fprintf(stderr, "no nobody\n");
            EchoLog echo;
            setLogSink(&echo);
            ManualOutput output;
            output.failOpen = c.failOpen;
            output.report = true;
            if (c.failOpen >= 0) platform::setSoundOutput(&output);
            setenv("SDL_AUDIODRIVER", c.audioDriver ? c.audioDriver : "dummy", c.audioDriver != nullptr);
            setenv("PULSE_SERVER", noServer.c_str(), 1);
            Music music(c.path);
            if (!music.failed()) std::fprintf(stderr, "constructed\n");
            if (music.play() == Ok) std::fprintf(stderr, "played\n");
            music.stop();
            std::fflush(nullptr);
            std::_Exit(music.failed() ? 1 : 0);
        });
        EXPECT_TRUE(r.exited);
        const std::string log = test::readFile("log.txt");
        EXPECT_EQ(r.output.find("constructed") != std::string::npos, c.constructs) << r.output;
        if (!c.text) {
            // No device is no failure: the music plays, silently, and says why.
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_NE(r.output.find("played"), std::string::npos) << r.output;
            EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output.find("played"), std::string::npos) << r.output;
        const std::string line = std::string("music> ") + c.text + ": " + c.reason + "\r\n";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        const size_t logged = r.output.find("log: " + line);
        const size_t box = r.output.find(std::string("Exit Error: ") + c.text + "\n" + c.reason + "\n");
        ASSERT_NE(box, std::string::npos) << r.output;
        ASSERT_NE(logged, std::string::npos) << r.output;
        EXPECT_LT(logged, box) << "the log line comes before the box";
        EXPECT_EQ(r.output.find("Exit Error", box + 1), std::string::npos) << "a second box: " << r.output;
        if (c.failOpen >= 0) {
            // The output is closed after the box, and only then.
            size_t closed = r.output.find("output closed");
            EXPECT_NE(closed, std::string::npos) << r.output;
            EXPECT_GT(closed, box) << r.output;
        }
    }
}

}  // namespace
