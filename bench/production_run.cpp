// The benchmarks' production run: sampled clock, timed frames, children.
#include "bench/production_run.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/production_script.h"
#include "demo/standard_effects.h"
#include "kernel/os.h"
#include "platform/null_sound.h"
#include "platform/opengl.h"

namespace bench {

bool cpuClock() {
    // The environment is read once, on the first call; later changes to the variable are ignored
    // for the rest of the process.
    static const bool cpu = [] {
        const char* clock = std::getenv("QUILLON_BENCH_CLOCK");
        return clock && std::strcmp(clock, "cpu") == 0;
    }();
    return cpu;
}

bool warmUpOn() {
    // Warm-up stays on unless the variable is exactly "off": unset, or any other value, keeps it.
    static const bool on = [] {
        const char* warmUp = std::getenv("QUILLON_BENCH_WARMUP");
        return !(warmUp && std::strcmp(warmUp, "off") == 0);
    }();
    return on;
}

// Both clocks give seconds as a double. Only the difference between two calls means anything.
double now() {
    if (cpuClock()) {
        timespec spent{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
        return double(spent.tv_sec) + double(spent.tv_nsec) * 1e-9;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Set by BenchDriver::start; it is 0 until the driver has started.
long contextRssKb = 0;

// Keeps the last line that starts with field. atol skips the spaces after the name and stops at "
// kB", so "VmRSS:   51200 kB" gives 51200.
long statusKb(const char* field) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    long kb = 0;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, length) == 0) kb = std::atol(line + length);
    std::fclose(file);
    return kb;
}

namespace {

// A negative script time is clamped to 0.
float partTime(int32_t part) { return std::max(0.0f, productionScript().partTime(part)); }

// Hands every effect a factory makes to the wrapper; the factory stays its
// registry's.
class WrappingFactory final : public EffectFactory {
public:
    // The wrapping factory takes the inner factory's name, so the registry lists it under the same
    // name and wrap receives that name as the type name.
    WrappingFactory(EffectFactory* inner, EffectWrapper& wrapper)
        : EffectFactory(inner->name), inner_(inner), wrapper_(wrapper) {}
    Effect* create() override {
        Effect* effect = inner_->create();
        // A null from the inner factory is passed through without wrapping.
        return effect ? wrapper_.wrap(name, effect) : nullptr;
    }

private:
    EffectFactory* inner_;
    EffectWrapper& wrapper_;
};

}  // namespace

std::vector<float> sampleTimes(const Sampling& sampling) {
    const double calmStart = partTime(30), calmEnd = partTime(32), end = productionScript().end();
    std::vector<float> times;
    for (int64_t i = 0;; ++i) {
        double t = double(i) * sampling.step;
        if (t >= calmStart) break;
        times.push_back(float(t));
    }
    // A calmFrames of 0 or less adds no calm frames, and the loop never divides.
    for (int i = 0; i < sampling.calmFrames; ++i)
        times.push_back(float(calmStart + (calmEnd - calmStart) * double(i) / double(sampling.calmFrames)));
    for (int64_t i = 0;; ++i) {
        double t = calmEnd + double(i) * sampling.step;
        if (t >= end) break;
        times.push_back(float(t));
    }
    // The end is appended even when the last step landed just below it, so the final sampled time
    // is always the production's end.
    times.push_back(float(end));
    return times;
}

std::string describe(const Sampling& s) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "t = i * %.4g s up to part 30 (%.1f s); %d frames evenly over part 30 (%.1f..%.1f s); "
                  "every %.4g s over part 32; part 33 at %.1f s",
                  s.step, partTime(30), s.calmFrames, partTime(30), partTime(32), s.step, productionScript().end());
    return text;
}

const Script& productionScript() {
    // Read once. Every error line is printed, but only an unreadable script, as the first error,
    // exits; any other errors still return the script as read.
    static const Script script = [] {
        ScriptReading reading = readProductionScript();
        for (const std::string& line : scriptErrorLines(reading)) std::fprintf(stderr, "%s\n", line.c_str());
        if (!reading.errors.empty() && reading.errors[0].kind == ScriptError::Kind::Unreadable) std::exit(1);
        return reading.script;
    }();
    return script;
}

// Keeps the last entry, in table order, whose time is at most t. A t before every entry gives 0.
int32_t partAt(float t) {
    int32_t part = 0;
    for (const ScriptPart& entry : productionScript().parts)
        if (entry.time <= t) part = entry.part;
    return part;
}

// Times the base start and reads VmRSS right after it, so contextRssKb holds the window and
// context before any demo data is loaded.
ErrorCode BenchDriver::start() {
    double begin = now();
    ErrorCode r = OffscreenGlDriver::start();
    startSeconds = now() - begin;
    contextRssKb = statusKb("VmRSS:");
    return r;
}

bool BenchDriver::beginFrame() {
    // The first beginFrame marks the end of loading: frames ended before it count as
    // loading-picture frames.
    looping = true;
    return false;
}

bool BenchDriver::endFrame() {
    // glFinish makes the frame's GPU work complete before the observer reads the clock; otherwise,
    // frameDone would time only the submission of commands.
    glFinish();
    if (!looping) {
        observer_.loadingFrame();
        return false;
    }
    // frame advances after each looping frame, and clockSeconds reads it, so frame n is drawn at
    // times_[n].
    return observer_.frameDone(frame++, 0.0f);
}

ErrorCode BenchDemo::init(Driver* d) {
    initStart = now();
    ErrorCode r = Demo::init(d);
    glFinish();
    initEnd = now();
    observer_.initDone(initStart, initEnd, driver_.startSeconds, warmUpSeconds);
    return r;
}

void BenchDemo::warmUp() {
    if (!warmUpOn()) return;
    const double begin = now();
    Demo::warmUp();
    glFinish();
    // With warm-up off, the method returns first and warmUpSeconds stays 0.
    warmUpSeconds = now() - begin;
}

void BenchDemo::onPartStart(float start, int32_t part) {
    // The first hook of the preload comes after the registry was filled and
    // before the first effect is made.
    if (!wrapped_ && wrapper && phase == kPhasePreloading) {
        // wrapped_ makes the swap happen only once, although this hook runs for every part.
        wrapped_ = true;
        // The same standard table again, held by the demo's side registry;
        // the timeline's registry gets wrappers of those in the same order.
        registerStandardEffects(originals_);
        registry.clearRegistry();
        for (uint32_t i = 0; i < originals_.count(); ++i)
            registry.registerEffect(new WrappingFactory(originals_.factory(i), *wrapper));
    }
    Demo::onPartStart(start, part);
}

// A negative frame clamps to the first time, and a frame past the table repeats the last.
float BenchDemo::timeOf(int64_t frame) const {
    if (times_.empty()) return 0.0f;
    if (frame < 0) frame = 0;
    if (size_t(frame) >= times_.size()) return times_.back();
    return times_[size_t(frame)];
}

float BenchDemo::clockSeconds() { return timeOf(driver_.frame); }

// The observer hears the end before Demo::shutdown tears down, and stdout is flushed so the
// parent's pipe receives every line.
void BenchDemo::shutdown() {
    glFinish();
    const OsBase* os = OsBase::instance();
    observer_.finished(driver_.frame, timeOf(driver_.frame), os ? os->exitStatus : 0);
    std::fflush(stdout);
    Demo::shutdown();
}

int runProduction(int width, int height, const Sampling& sampling, Observer& observer, EffectWrapper* wrapper) {
    return runProduction(width, height, sampleTimes(sampling), observer, wrapper);
}

int runProduction(int width, int height, std::vector<float> times, Observer& observer, EffectWrapper* wrapper) {
    // The last argument, 1, replaces any value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The music is read and started as in the player, but the null output's
    // clock never moves and nothing pulls the samples: the decoder costs the
    // frames nothing, and the clock is the benchmark's.
    static platform::NullSoundOutput silence;
    platform::setSoundOutput(&silence);
    Os os;
    BenchDriver driver(width, height, observer);
    BenchDemo demo(std::move(times), observer, driver);
    demo.wrapper = wrapper;
    observer.demoMade(demo);
    const ErrorCode r = os.runWith(demo, driver);
    // Ok gives the OS object's exit status; any other error gives 1 after a line on stderr.
    if (r == Ok) return os.exitStatus;
    std::fprintf(stderr, "the production did not start: %s\n", errorText(r));
    return 1;
}

std::string programFolder() {
    char path[PATH_MAX];
    // readlink does not add a terminating NUL, hence the size minus one and the NUL written after
    // it. A failed readlink, or a path with no slash, gives ".".
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    std::string text = path;
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

std::string runChild(const std::vector<std::string>& arguments, int* status, long* maxRssKb) {
    std::string out;
    int fds[2];
    if (pipe(fds) != 0) return out;
    // Flushed before fork, so text buffered in this process is not copied into the child as well.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        if (status) *status = -1;
        return out;
    }
    if (pid == 0) {
        // Only stdout goes to the pipe; the child's stderr stays the parent's.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        // Runs the same program again through /proc/self/exe, which is also its argv[0]. The
        // working folder is inherited.
        std::string self = "/proc/self/exe";
        argv.push_back(self.data());
        // Copies are taken because execv wants non-const char pointers.
        std::vector<std::string> copies = arguments;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        // If execv fails, _exit ends the child without atexit handlers or stdio flushing, and the
        // parent sees status 127.
        _exit(127);
    }
    close(fds[1]);
    char buffer[65536];
    // Reads until end of file, which comes once every writer has closed its end. Reading
    // everything before wait4 keeps the child from blocking on a full pipe.
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    close(fds[0]);
    int st = 0;
    struct rusage usage {};
    wait4(pid, &st, 0, &usage);
    // A death by signal maps to 128 plus the signal number; SIGSEGV (11), for example, gives 139.
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    // On Linux, ru_maxrss is in kilobytes.
    if (maxRssKb) *maxRssKb = usage.ru_maxrss;
    return out;
}

bool haveData(const char* program) {
    struct stat info {};
    // Only the music file is checked, relative to the current folder.
    if (stat(kMusicFile, &info) == 0) return true;
    std::fprintf(stderr, "%s: no %s here: run it where ./data/ is (make data makes it)\n", program, kMusicFile);
    return false;
}

}  // namespace bench
