// bench/avsync: how far the picture lands from what the listener hears,
// through a real sound server.
//
// The bench starts its own PulseAudio server (a scratch runtime folder, a
// null sink, the native protocol on a socket in that folder), plays the
// start of the production through it in a child process (the player's
// music, SDL's pulseaudio output and the music clock, the offscreen GL
// driver at 320x240 so frames are short), and records the sink's monitor
// meanwhile. Each flashing part starts on a hit in the music (the script
// owns the times); the hit is found in the recording by matching the
// decoded track against it, and its moment of being heard is the moment
// the monitor captured it minus the latency the server reports for the
// monitor (negative: captured samples the sink has not yet played). The
// picture's moment is when the part's first frame was finished
// (glFinish; nothing is presented offscreen, so a real screen adds up to
// one refresh). Printed per flash: picture minus sound, split into the
// clock's own error (when the position it reported was heard, against when
// it was read) and the frame's drawing time, and how much later the sound
// came than at the hit before (a device that ran dry); then the clock over
// the frames within half a second of each hit, and the dropouts: runs of
// digital silence in the recording between its first and last sound that
// the track does not hold (the sink played nothing: the player's stream ran
// dry, a gap the listener hears).
//
// The server and the recorder run at a raised priority where the bench may
// (as root), as a desktop's sound server raises its own; the player runs at
// the priority it was started with, as a user starts it. --busy N adds N
// busy loops at that priority for the run (a machine with every core busy);
// --size plays at that size instead of 320x240 (the rasterizer's threads
// busy too). --studio plays quillon-studio (beside the bench's folder) in an
// offscreen window of that size instead, for the seconds asked after it
// starts, then ends it with SIGTERM; only the dropouts are counted then.
//
//   build/bench/avsync [--size WxH] [--busy N] [--studio] [seconds]
//                      (run where ./data is; default 21 s)
//
// Needs `pulseaudio` on the PATH. It prints figures and fails nothing but
// a run that could not be made.
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/production_run.h"
#include "demo/script.h"
#include "kernel/os.h"
#include "platform/opengl.h"
#include "sound/mp3_stream.h"
#include "sound/music.h"

namespace {

constexpr int kRate = Music::kMixRate;
// The server and the recorder run ahead of other work where the bench may
// (as root), so that what the recording misses is the player's.
constexpr int kNice = -15;
// Digital silence this long (about 0.7 ms) inside the music is a gap.
constexpr size_t kGapFrames = 32;

// ---- The child: the production on the music clock -------------------------

double lastReadSeconds = 0;
int32_t lastReadMs = 0;

class SyncDriver final : public OffscreenGlDriver {
public:
    SyncDriver(int32_t endMs, int width, int height) : OffscreenGlDriver(width, height), endMs_(endMs) {}
    bool beginFrame() override {
        looping_ = true;
        return false;
    }
    // The frame is finished when the rasterizer is: that is our "presented".
    bool endFrame() override {
        glFinish();
        if (!looping_) return false;
        // Frames at a position already shown show nothing new.
        if (lastReadMs != shownMs_)
            std::printf("frame %d %.6f %.6f\n", int(lastReadMs), lastReadSeconds, bench::now());
        shownMs_ = lastReadMs;
        return lastReadMs >= endMs_;
    }

private:
    int32_t endMs_;
    int32_t shownMs_ = 0;
    bool looping_ = false;
};

class SyncDemo final : public Demo {
protected:
    // Both passes read the clock; the second (render) one is the picture's.
    int32_t clockMs() override {
        int32_t ms = Demo::clockMs();
        lastReadMs = ms;
        lastReadSeconds = bench::now();
        if (music && ms > 0) lowestAhead_ = std::min(lowestAhead_, music->decodedAheadFrames());
        return ms;
    }
    // How far ahead the decoding thread stayed, and what the device played
    // for want of decoded samples, told as the run ends.
    void shutdown() override {
        if (music)
            std::printf("decoder %zu %llu\n", lowestAhead_, static_cast<unsigned long long>(music->underrunFrames()));
        std::fflush(stdout);
        Demo::shutdown();
    }

private:
    size_t lowestAhead_ = SIZE_MAX;
};

int playChild(double seconds, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Os os;
    SyncDriver driver(int32_t(seconds * 1000), width, height);
    SyncDemo demo;
    const ErrorCode r = os.runWith(demo, driver);
    if (r == Ok) return os.exitStatus;
    std::fprintf(stderr, "avsync: the production did not start: %s\n", errorText(r));
    return 1;
}

// ---- The sound server ------------------------------------------------------

struct Server {
    std::string folder, socket;
    pid_t pid = -1;
};

bool startServer(Server& server) {
    char pattern[] = "/tmp/quillon-avsync.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    server.folder = pattern;
    server.socket = server.folder + "/native";
    std::string script = server.folder + "/server.pa";
    {
        std::ofstream out(script);
        out << "load-module module-null-sink sink_name=avsync\n"
            << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << server.socket << "\n"
            << "set-default-sink avsync\n";
    }
    std::string log = server.folder + "/server.log";
    std::fflush(stdout);
    std::fflush(stderr);
    server.pid = fork();
    if (server.pid < 0) return false;
    if (server.pid == 0) {
        setpriority(PRIO_PROCESS, 0, kNice);
        setenv("XDG_RUNTIME_DIR", server.folder.c_str(), 1);
        setenv("HOME", server.folder.c_str(), 1);
        if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
        // -n: no default configuration, only our script. As root the server
        // runs in user mode with a warning; --system is not what we want.
        execlp("pulseaudio", "pulseaudio", "-n", "-F", script.c_str(), "--daemonize=no",
               "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    struct stat info {};
    for (int i = 0; i < 100; ++i) {
        if (stat(server.socket.c_str(), &info) == 0) return true;
        int status = 0;
        if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
            server.pid = -1;
            std::fprintf(stderr, "avsync: the sound server ended at once (status %d); see %s\n",
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1, log.c_str());
            return false;
        }
        usleep(50000);
    }
    std::fprintf(stderr, "avsync: the sound server made no socket in 5 s; see %s\n", log.c_str());
    return false;
}

void stopServer(Server& server) {
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        int status = 0;
        waitpid(server.pid, &status, 0);
        server.pid = -1;
    }
    if (!server.folder.empty()) {
        std::string command = "rm -rf '" + server.folder + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "avsync: %s left behind\n", server.folder.c_str());
    }
}

// ---- The recorder: the sink's monitor, with the moment each part was heard --

struct Mark {
    size_t frames;    // frames recorded up to here
    double heard;     // steady seconds at which the last of them was heard
    double latency;   // what the server reported for the monitor, seconds
};

struct Recorder {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::vector<int16_t> samples;  // stereo frames
    std::vector<Mark> marks;
};

void contextState(pa_context*, void* user) {
    pa_threaded_mainloop_signal(static_cast<Recorder*>(user)->loop, 0);
}

void streamState(pa_stream*, void* user) {
    pa_threaded_mainloop_signal(static_cast<Recorder*>(user)->loop, 0);
}

void streamRead(pa_stream* stream, size_t, void* user) {
    auto* recorder = static_cast<Recorder*>(user);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
        size_t count = bytes / sizeof(int16_t);
        if (data) {
            const auto* in = static_cast<const int16_t*>(data);
            recorder->samples.insert(recorder->samples.end(), in, in + count);
        } else {
            recorder->samples.resize(recorder->samples.size() + count, 0);  // a hole
        }
        pa_stream_drop(stream);
    }
    double now = bench::now();
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) != 0) return;
    double latency = (negative ? -1.0 : 1.0) * double(usec) * 1e-6;
    recorder->marks.push_back({recorder->samples.size() / 2, now - latency, latency});
}

bool startRecorder(Recorder& r, const std::string& socket) {
    r.loop = pa_threaded_mainloop_new();
    r.context = pa_context_new(pa_threaded_mainloop_get_api(r.loop), "avsync");
    pa_context_set_state_callback(r.context, contextState, &r);
    std::string server = "unix:" + socket;
    if (pa_context_connect(r.context, server.c_str(), PA_CONTEXT_NOFLAGS, nullptr) < 0) return false;
    pa_threaded_mainloop_lock(r.loop);
    pa_threaded_mainloop_start(r.loop);
    for (;;) {
        pa_context_state_t state = pa_context_get_state(r.context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            pa_threaded_mainloop_unlock(r.loop);
            return false;
        }
        pa_threaded_mainloop_wait(r.loop);
    }
    pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(kRate), 2};
    r.stream = pa_stream_new(r.context, "monitor", &format, nullptr);
    pa_stream_set_state_callback(r.stream, streamState, &r);
    pa_stream_set_read_callback(r.stream, streamRead, &r);
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    // Fragments of 10 ms, without asking the server to fit the latency to
    // them: a monitor that did would drive the sink at 10 ms, a sink no
    // viewer's has, whose latency is no longer the one the player's stream
    // asked for. The monitor's latency is subtracted all the same.
    attr.fragsize = uint32_t(kRate / 100 * 4);
    pa_stream_flags_t flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(r.stream, "avsync.monitor", &attr, flags) < 0) {
        pa_threaded_mainloop_unlock(r.loop);
        return false;
    }
    for (;;) {
        pa_stream_state_t state = pa_stream_get_state(r.stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) {
            pa_threaded_mainloop_unlock(r.loop);
            return false;
        }
        pa_threaded_mainloop_wait(r.loop);
    }
    pa_threaded_mainloop_unlock(r.loop);
    return true;
}

void stopRecorder(Recorder& r) {
    if (!r.loop) return;
    pa_threaded_mainloop_lock(r.loop);
    if (r.stream) {
        pa_stream_disconnect(r.stream);
        pa_stream_unref(r.stream);
    }
    pa_context_disconnect(r.context);
    pa_context_unref(r.context);
    pa_threaded_mainloop_unlock(r.loop);
    pa_threaded_mainloop_stop(r.loop);
    pa_threaded_mainloop_free(r.loop);
    r.loop = nullptr;
}

// ---- Analysis --------------------------------------------------------------

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<float> mono(const std::vector<int16_t>& stereo) {
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = (float(stereo[2 * i]) + float(stereo[2 * i + 1])) * 0.5f;
    return out;
}

// The lag (record index minus track index) in [lo, hi] where track[from,
// from+length) best matches the recording, by normalised correlation;
// score 1 is a perfect copy.
long bestLag(const std::vector<float>& track, const std::vector<float>& record, long from, long length, long lo,
             long hi, double* score) {
    long best = lo;
    double bestScore = -2;
    double trackEnergy = 0;
    for (long i = 0; i < length; ++i) trackEnergy += double(track[size_t(from + i)]) * track[size_t(from + i)];
    for (long lag = lo; lag <= hi; ++lag) {
        long start = from + lag;
        if (start < 0 || start + length > long(record.size())) continue;
        double dot = 0, energy = 0;
        for (long i = 0; i < length; ++i) {
            double v = record[size_t(start + i)];
            dot += v * track[size_t(from + i)];
            energy += v * v;
        }
        double s = (energy > 0 && trackEnergy > 0) ? dot / std::sqrt(energy * trackEnergy) : -1;
        if (s > bestScore) {
            bestScore = s;
            best = lag;
        }
    }
    *score = bestScore;
    return best;
}

std::vector<float> decimate(const std::vector<float>& in, int factor) {
    std::vector<float> out(in.size() / size_t(factor));
    for (size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (int k = 0; k < factor; ++k) sum += in[i * size_t(factor) + size_t(k)];
        out[i] = sum / float(factor);
    }
    return out;
}

struct Frame {
    int32_t ms;
    double read, presented;
};

struct Options {
    double seconds = 21.0;
    int width = 320, height = 240;
    int busy = 0;
    bool studio = false;
};

// Runs of digital silence (both channels exactly 0) of kGapFrames or more
// among frames [from, to) of interleaved stereo samples.
struct Silences {
    int runs = 0;
    size_t frames = 0;
};

Silences silences(const std::vector<int16_t>& stereo, size_t from, size_t to, std::vector<double>* starts = nullptr) {
    Silences found;
    size_t run = 0;
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i <= to; ++i) {
        if (i < to && stereo[2 * i] == 0 && stereo[2 * i + 1] == 0) {
            ++run;
            continue;
        }
        if (run >= kGapFrames) {
            ++found.runs;
            found.frames += run;
            if (starts) starts->push_back(double(i - run - from) / kRate);
        }
        run = 0;
    }
    return found;
}

// The recording's gaps: silences between its first and last sound, less
// those the track itself holds over the seconds played.
void reportDropouts(const std::vector<int16_t>& recorded, const std::vector<int16_t>& decoded, double seconds) {
    size_t first = recorded.size() / 2, last = 0;
    for (size_t i = 0; i < recorded.size() / 2; ++i)
        if (recorded[2 * i] != 0 || recorded[2 * i + 1] != 0) {
            first = std::min(first, i);
            last = i + 1;
        }
    if (last <= first) {
        std::printf("dropouts: the recording is silent\n");
        return;
    }
    std::vector<double> starts;
    Silences heard = silences(recorded, first, last, &starts);
    Silences own = silences(decoded, 0, size_t(seconds * kRate));
    const int dropouts = std::max(0, heard.runs - own.runs);
    const double silent = double(heard.frames > own.frames ? heard.frames - own.frames : 0) * 1000 / kRate;
    std::printf("dropouts: %d over %.1f s of sound, %.1f ms of silence in all (%.2f %%)%s\n", dropouts,
                double(last - first) / kRate, silent, silent / 10 / (double(last - first) / kRate),
                own.runs ? " (the track's own silences left out)" : "");
    if (dropouts > 0 && !own.runs) {
        std::printf("  gaps at (s after the first sound):");
        for (size_t i = 0; i < starts.size() && i < 12; ++i) std::printf(" %.2f", starts[i]);
        std::printf("%s\n", starts.size() > 12 ? " ..." : "");
    }
}

// Busy loops at the priority the bench was started with, one process each.
std::vector<pid_t> startBusyLoops(int count) {
    std::vector<pid_t> loops;
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            std::atomic<uint64_t> n{0};
            for (;;) n.fetch_add(1, std::memory_order_relaxed);
        }
        if (pid > 0) loops.push_back(pid);
    }
    return loops;
}

void stopBusyLoops(std::vector<pid_t>& loops) {
    for (pid_t pid : loops) kill(pid, SIGKILL);
    for (pid_t pid : loops) waitpid(pid, nullptr, 0);
    loops.clear();
}

// quillon-studio, beside the bench's folder, in an offscreen window from
// the working folder, until SIGTERM after seconds of music (its loading
// not counted: the music starts once the studio has loaded, which its log
// says). Its status.
int runStudio(const Options& options) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    std::string studio = std::string(self);
    studio = studio.substr(0, studio.rfind('/'));
    studio = studio.substr(0, studio.rfind('/')) + "/quillon-studio";
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", options.width, options.height);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(studio.c_str(), studio.c_str(), "--size", size, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Loading takes a few seconds; the studio says in its log when its
    // first frame was drawn, but the bench only needs enough music.
    const double start = bench::now();
    while (bench::now() - start < options.seconds + 8.0) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(100000);
    }
    kill(pid, SIGTERM);
    const double asked = bench::now();
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf("the studio ended %.1f s after SIGTERM\n", bench::now() - asked);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runBench(const Options& options) {
    const double seconds = options.seconds;
    if (!bench::haveData("avsync")) return 1;
    std::vector<int16_t> decoded;
    {
        std::ifstream file(kMusicFile, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!decodeMp3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded)) {
            std::fprintf(stderr, "avsync: %s does not decode\n", kMusicFile);
            return 1;
        }
    }
    std::vector<float> track = mono(decoded);

    Server server;
    if (!startServer(server)) {
        std::fprintf(stderr, "avsync: no sound server (is pulseaudio installed? tools/install-deps.sh)\n");
        stopServer(server);
        return 1;
    }
    // The recorder's thread takes the priority of the thread that starts it.
    const int nice = getpriority(PRIO_PROCESS, 0);
    const bool raised = setpriority(PRIO_PROCESS, 0, kNice) == 0;
    Recorder recorder;
    const bool recording = startRecorder(recorder, server.socket);
    if (raised) setpriority(PRIO_PROCESS, 0, nice);
    if (!recording) {
        std::fprintf(stderr, "avsync: cannot record the sink's monitor\n");
        stopRecorder(recorder);
        stopServer(server);
        return 1;
    }
    std::string address = "unix:" + server.socket;
    setenv("PULSE_SERVER", address.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    std::vector<pid_t> busy = startBusyLoops(options.busy);
    int status = 0;
    std::string out;
    if (options.studio) {
        status = runStudio(options);
    } else {
        char arg[32], width[16], height[16];
        std::snprintf(arg, sizeof arg, "%.3f", seconds);
        std::snprintf(width, sizeof width, "%d", options.width);
        std::snprintf(height, sizeof height, "%d", options.height);
        out = bench::runChild({"--play", arg, width, height}, &status);
    }
    stopBusyLoops(busy);
    usleep(300000);  // the tail of the music reaches the monitor
    stopRecorder(recorder);
    stopServer(server);
    if (status != 0) {
        std::fprintf(stderr, "avsync: the %s ended with status %d\n", options.studio ? "studio" : "production",
                     status);
        return 1;
    }
    if (options.studio) {
        std::printf("avsync: quillon-studio at %dx%d offscreen for %.1f s of music through a PulseAudio null "
                    "sink, %d busy loops beside it\n",
                    options.width, options.height, seconds, options.busy);
        reportDropouts(recorder.samples, decoded, seconds + 8.0);
        return 0;
    }

    std::vector<Frame> frames;
    std::istringstream lines(out);
    std::string word;
    size_t lowestAhead = 0;
    unsigned long long underrun = 0;
    bool decoderTold = false;
    while (lines >> word)
        if (word == "frame") {
            Frame f{};
            lines >> f.ms >> f.read >> f.presented;
            frames.push_back(f);
        } else if (word == "decoder") {
            decoderTold = bool(lines >> lowestAhead >> underrun);
        }
    std::vector<float> record = mono(recorder.samples);
    if (frames.empty() || recorder.marks.empty() || record.size() < size_t(kRate)) {
        std::fprintf(stderr, "avsync: nothing to compare (%zu frames, %zu recorded frames)\n", frames.size(),
                     record.size());
        return 1;
    }
    // Record index -> the steady-clock moment it was heard.
    std::vector<double> origins, latencies;
    for (const Mark& m : recorder.marks) {
        origins.push_back(m.heard - double(m.frames) / kRate);
        latencies.push_back(m.latency * 1000);
    }
    const double origin = median(origins);
    auto heardAt = [&](double recordIndex) { return origin + recordIndex / kRate; };

    std::vector<int32_t> flashes;
    for (int32_t part : bench::productionScript().flashingParts())
        if (bench::productionScript().partTime(part) + 0.3 < seconds && frames.back().ms >= int32_t(bench::productionScript().partTime(part) * 1000))
            flashes.push_back(part);
    if (flashes.empty()) {
        std::fprintf(stderr, "avsync: no flash in the first %.1f s\n", seconds);
        return 1;
    }

    // Where the track sits in the recording (lag: record index minus track
    // index). Roughly from where the sound starts in each; then around each
    // hit, at a tenth of the rate, from just before the last lag to 3 s after
    // it (a device that runs dry plays the rest later), then exactly. The
    // window holds the hit itself, which no other moment sounds like.
    auto firstSound = [](const std::vector<float>& samples) {
        for (size_t i = 0; i < samples.size(); ++i)
            if (std::fabs(samples[i]) > 64) return long(i);
        return long(-1);
    };
    long trackStart = firstSound(track), recordStart = firstSound(record);
    if (trackStart < 0 || recordStart < 0) {
        std::fprintf(stderr, "avsync: the recording is silent\n");
        return 1;
    }
    const int factor = 10;
    std::vector<float> trackLow = decimate(track, factor), recordLow = decimate(record, factor);
    auto align = [&](double t, long near, double* score) {
        long lowFrom = long((t - 0.2) * kRate / factor), lowLength = long(0.5 * kRate / factor);
        long lowNear = near / factor;
        long low = bestLag(trackLow, recordLow, lowFrom, lowLength, lowNear - long(0.05 * kRate / factor),
                           lowNear + long(3.0 * kRate / factor), score);
        long from = long((t - 0.1) * kRate), length = long(0.3 * kRate);
        return bestLag(track, record, from, length, low * factor - 2 * factor, low * factor + 2 * factor, score);
    };
    long lag = recordStart - trackStart;


    std::printf("avsync: the production's first %.1f s through a PulseAudio null sink, at %dx%d offscreen, "
                "%d busy loops beside it\n",
                seconds, options.width, options.height, options.busy);
    std::printf("monitor latency the server reported: median %+.1f ms (%+.1f..%+.1f), subtracted\n\n",
                median(latencies), *std::min_element(latencies.begin(), latencies.end()),
                *std::max_element(latencies.begin(), latencies.end()));
    std::printf("picture - sound: when the part's first frame was finished minus when its hit was heard\n"
                "  (positive: the picture is late); clock: when that frame read the music position minus\n"
                "  when that position was heard; drawing: reading to finishing; slip: how much later the\n"
                "  sound came than at the last hit (a device that ran dry); match 1: the track's samples\n\n");
    std::printf("part  hit (s)  match  frame at (ms)  picture - sound (ms)  clock (ms)  drawing (ms)  slip (ms)\n");
    std::vector<double> offsets, clockErrors;
    int lateOrEarly = 0;
    long slipped = 0;
    for (int32_t part : flashes) {
        const double t = bench::productionScript().partTime(part);
        double score = 0;
        long exact = align(t, lag, &score);
        // A true copy matches at 1; a gap where the device ran dry, inside
        // the window, lowers it.
        if (score < 0.95) {
            std::printf("%4d  %7.3f  %5.3f  the hit is not whole in the recording (a gap near it)\n", int(part),
                        t, score);
            continue;
        }
        const double heard = heardAt(t * kRate + double(exact));
        const Frame* frame = nullptr;
        for (const Frame& f : frames)
            if (float(f.ms) * 0.001f >= float(t)) {
                frame = &f;
                break;
            }
        if (!frame) continue;
        // The clock: when the position it gave was heard, against when it was read.
        const double clockError = frame->read - heardAt(frame->ms * 0.001 * kRate + double(exact));
        const double offset = frame->presented - heard;
        offsets.push_back(offset * 1000);
        if (std::fabs(offset * 1000) > 20) ++lateOrEarly;
        std::printf("%4d  %7.3f  %5.3f  %13d  %20.1f  %10.1f  %12.1f  %9.1f\n", int(part), t, score,
                    int(frame->ms), offset * 1000, clockError * 1000, (frame->presented - frame->read) * 1000,
                    double(exact - lag) * 1000 / kRate);
        slipped += std::max(0L, exact - lag);
        lag = exact;
        // The clock over the frames of the half second either side.
        for (const Frame& f : frames)
            if (std::fabs(f.ms * 0.001 - t) < 0.5)
                clockErrors.push_back((f.read - heardAt(f.ms * 0.001 * kRate + double(exact))) * 1000);
    }
    std::vector<double> sorted = clockErrors;
    std::sort(sorted.begin(), sorted.end());
    std::printf("\npicture - sound over %zu flashes: median %+.1f ms (positive: the picture is late)\n",
                offsets.size(), median(offsets));
    if (!sorted.empty())
        std::printf("the clock over %zu frames: read minus heard, median %+.1f ms, 5%% %+.1f, 95%% %+.1f\n",
                    sorted.size(), median(sorted), sorted[sorted.size() / 20], sorted[sorted.size() * 19 / 20]);
    if (slipped > 0)
        std::printf("the sound slipped %.1f ms in all between hits: the device ran dry (the machine was busy)\n",
                    double(slipped) * 1000 / kRate);
    if (offsets.empty())
        std::printf("no hit was found in the recording\n");
    else if (lateOrEarly == 0)
        std::printf("every flash within 20 ms of its hit\n");
    else
        std::printf("%d of %zu flashes more than 20 ms from their hit: a large clock figure is the music "
                    "position's own error, a large drawing figure the frame's time\n",
                    lateOrEarly, offsets.size());
    reportDropouts(recorder.samples, decoded, seconds);
    if (decoderTold)
        std::printf("the decoding thread stayed at least %.0f ms ahead of the device; the device played %.1f ms of "
                    "silence for want of decoded samples\n",
                    double(lowestAhead) * 1000 / kRate, double(underrun) * 1000 / kRate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--play") == 0)
        return playChild(std::atof(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    Options options;
    bool usable = true;
    for (int i = 1; i < argc && usable; ++i) {
        std::string arg = argv[i];
        if (arg == "--studio") {
            options.studio = true;
        } else if (arg == "--busy" && i + 1 < argc) {
            options.busy = std::atoi(argv[++i]);
            usable = options.busy >= 0 && options.busy <= 64;
        } else if (arg == "--size" && i + 1 < argc) {
            usable = std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2 && options.width >= 64 &&
                     options.height >= 48 && options.width <= 8192 && options.height <= 8192;
        } else if (!arg.empty() && arg[0] != '-') {
            options.seconds = std::atof(arg.c_str());
            usable = options.seconds >= 7 && options.seconds <= 800;
        } else {
            usable = false;
        }
    }
    if (!usable) {
        std::fprintf(stderr, "usage: avsync [--size WxH] [--busy N] [--studio] [seconds of the production to play, 7 to "
                             "800; 21 by default]\n");
        return 2;
    }
    return runBench(options);
}
