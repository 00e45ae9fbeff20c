// quillon-capture: the production rendered offline, to pictures or to a
// video with its music. The same kernel run loop, demo, script and effects
// as the player; two platform pieces are swapped: the video driver
// (CaptureDriver, an offscreen picture read back each frame) and the sound
// output (CaptureSoundOutput, whose clock is the frame clock). The demo's
// clock seam gives it t = from + i / fps, and the run's teardown completes
// the file, however the run ended. The script is read once, before the
// run: a contact sheet's tiles are its parts.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/demo.h"
#include "demo/production_script.h"
#include "kernel/os.h"
#include "kernel/places.h"
#include "platform/files.h"
#include "platform/places.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "tools/capture/capture.h"
#include "tools/capture/capture_driver.h"
#include "tools/capture/capture_sound.h"
#include "tools/capture/options.h"

namespace {

// A file that does not load stops nothing: the capture goes on without the
// effect, and the terminal says so once per file (the log has it already).
class CaptureReport final : public FailureReport {
public:
    void effectFailed(const char* effectName, const BrokenFile& file, const char* error) override {
        if (file.path.empty()) std::fprintf(stderr, "quillon-capture: %s>init error : %s\n", effectName, error);
        else std::fprintf(stderr, "quillon-capture: %s: %s\n", file.path.c_str(), file.reason.c_str());
    }
};

class CaptureDemo final : public Demo {
public:
    explicit CaptureDemo(Capture& capture) : capture_(capture) {}

    // Every mistake in the log and on the terminal; never a box, which
    // would stop a capture nobody watches.
    void reportScriptErrors(const ScriptReading& reading) override {
        for (const std::string& line : scriptErrorLines(reading)) {
            logPrintf("%s\r\n", line.c_str());
            std::fprintf(stderr, "quillon-capture: %s\n", line.c_str());
        }
    }

    ErrorCode init(Driver* d) override {
        registry.setFailureReport(&report_);
        ErrorCode r = Demo::init(d);
        capture_.setProductionEnd(script().end());
        // A capture that starts later starts where playing from 0 would be.
        seek(float(capture_.frameSeconds()));
        return r;
    }

protected:
    float clockSeconds() override { return float(capture_.frameSeconds()); }

    // The run's teardown, whatever ended it (part 33, --to, a stop request,
    // a failure): the file is completed first.
    void shutdown() override {
        Demo::shutdown();
        const OsBase* os = OsBase::instance();
        const int status = os ? os->exitStatus : 0;
        const char* how = "the capture's range is done";
        if (Capture::stopRequested == SIGINT) how = "interrupted by SIGINT";
        else if (Capture::stopRequested == SIGTERM) how = "interrupted by SIGTERM";
        else if (capture_.stopping() || status != 0) how = "stopped by an error";
        else if (currentPart == script().lastPart()) {
            ended_ = "the production ended at part " + std::to_string(currentPart);
            how = ended_.c_str();
        }
        capture_.finish(status, how);
    }

private:
    Capture& capture_;
    CaptureReport report_;
    std::string ended_;
};

void onStopSignal(int signal) {
    if (Capture::stopRequested) {  // a second one: stop now
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    Capture::stopRequested = signal;
}

// The capture's run: its status (the sink's and the production's), or 1
// when it could not start.
int runCapture(const CaptureOptions& options, ScriptReading& script) {
    // The window layer's offscreen video: a real GL context, no window on
    // any screen, with or without a display.
    platform::setEnvironmentValue("SDL_VIDEODRIVER", "offscreen");
    platform::showBoxesOnTerminal();
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);  // a vanished encoder is a write error
#endif
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    if (!script.errors.empty() && script.errors[0].kind == ScriptError::Kind::Unreadable) {
        logPrintf("%s\r\n", script.errorText(0).c_str());
        std::fprintf(stderr, "quillon-capture: %s\n", script.errorText(0).c_str());
        return 1;
    }

    static CaptureSoundOutput sound(options.from, options.fps);
    platform::setSoundOutput(&sound);
    static Capture capture(options, sound, script.script);
    std::string error;
    if (!capture.begin(error)) {
        std::fprintf(stderr, "quillon-capture: %s\n", error.c_str());
        return 1;
    }

    Os os;
    CaptureDemo demo(capture);
    demo.reportScriptErrors(script);
    demo.useScript(std::move(script.script));
    CaptureDriver driver(capture, options.width, options.height);
    const ErrorCode r = os.runWith(demo, driver);
    // The run's teardown has completed the file; finish gives its status.
    if (r == Ok) return capture.finish(os.exitStatus, "the run ended");
    logPrintf("%s\r\n", errorText(r));
    std::fprintf(stderr, "quillon-capture: %s\n", errorText(r));
    capture.finish(1, "the run could not start");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("quillon-capture", kCaptureOptions, printUsage);
    if (std::optional<int> end = line.read(argc, argv)) return *end;
    CaptureOptions options;
    std::string error;
    if (!parseOptions(line, options, error)) return line.usageError(error);

    // The player's rule for where the production is read and the log
    // written; an output named from where the capture was started stays there.
    const std::string started = platform::currentFolder();
    Places places = settlePlaces();
    if (!places.found) {
        std::fprintf(stderr, "quillon-capture: %s\n", places.problem.c_str());
        return 1;
    }
    if (!places.folder.empty() && !platform::isAbsolutePath(options.output) && !started.empty())
        options.output = platform::joinPath(started, options.output);
    // The script says where the production ends.
    ScriptReading script = readProductionScript();
    if (!checkCaptureRange(options, script.script, error)) return line.usageError(error);
    return endWithLogPlace("quillon-capture", runCapture(options, script));
}
