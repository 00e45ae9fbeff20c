// quillon-studio: the production in a resizable window for its makers, with
// the same kernel run loop, demo, script and effects as the player. No setup
// dialog: the studio's own driver opens the window. It starts at --at or
// --part, and its keys (tools/studio/controls.h) pause, jump and loop, with
// the music kept in step after every jump.
//
// A jump forward seeks the timeline; a jump back builds the production
// afresh (the pool reloaded from data/, the production's state as at
// loading) and seeks forward from 0. A file saved under data/ does the
// same at the time playing, with the script read again: a script that
// reads well takes the place of the one playing, parts, times and all; one
// with mistakes leaves the last good one playing and shows its first
// mistake at the top of the window (every one in the log).
//
// Nothing stops it for a box: a file that does not load leaves its effects
// out, is said once on stderr (and in the log) and stays on the overlay
// until a reload finds it whole again.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/production_script.h"
#include "fx/texture_effects.h"
#include "gl/gl_driver.h"
#include "kernel/os.h"
#include "kernel/places.h"
#include "platform/folder_watch.h"
#include "platform/opengl.h"
#include "platform/quit_signals.h"
#include "platform/window.h"
#include "sound/music.h"
#include "tools/studio/controls.h"
#include "tools/studio/options.h"
#include "tools/studio/overlay.h"

namespace {

// The studio's window: a captioned window the user can resize, whose key
// messages wait for the demo to take them between frames.
class StudioDriver final : public GlDriver {
public:
    StudioDriver(int w, int h) : aspectWidth_(w), aspectHeight_(h), windowWidth_(w), windowHeight_(h) {
        width = w;
        height = h;
        fullscreen = false;
        disableVsync = false;
        colorBits = 32;
        depthBits = 24;
    }

    ErrorCode probe() override { return Ok; }

    ErrorCode start() override {
        selectedMode = nullptr;  // never a display-mode switch
        ErrorCode r = GlDriver::start();
        if (r != Ok) return r;
        platform::setWindowResizable(window, true);
        platform::setSwapInterval(1);
        return Ok;
    }

    // The picture follows the window's size with the aspect of the first
    // one, black bars taking the rest (the demo rebuilds the production for
    // it once the size has settled: the script's viewports are made for the
    // size at loading). Where its aspect is the window's, it is drawn
    // straight into the window.
    bool beginFrame() override {
        int w = 0, h = 0;
        platform::windowPixels(window, w, h);
        if (w > 0 && h > 0 && (w != windowWidth_ || h != windowHeight_)) {
            windowWidth_ = w;
            windowHeight_ = h;
            const PictureSize picture = fitPicture(w, h, aspectWidth_, aspectHeight_);
            const bool whole = picture.width == w && picture.height == h;
            if (!platform::setPictureSize(window, whole ? 0 : picture.width, whole ? 0 : picture.height))
                platform::setPictureSize(window, 0, 0);  // stretched, as it cannot be kept apart
            platform::windowSize(window, w, h);
            width = w;
            height = h;
            glViewport(0, 0, width, height);
            resizedAt = platform::monotonicSeconds();
        }
        return false;
    }

    bool endFrame() override {
        // The frame's work, from the last presentation to this one (the
        // wait for the display's retrace not counted), and its rate.
        const double before = platform::monotonicSeconds();
        if (presentedAt > 0) {
            const double work = (before - presentedAt) * 1000.0;
            frameMs = frameMs > 0 ? frameMs * 0.9 + work * 0.1 : work;
            const double period = before - lastBefore;
            if (period > 0) fps = fps > 0 ? fps * 0.9 + 0.1 / period : 1.0 / period;
        }
        lastBefore = before;
        if (beforePresenting) beforePresenting();
        platform::swapBuffers(drawable);
        presentedAt = platform::monotonicSeconds();
        platform::Message message;
        // A quit signal's message comes on every call: the loop ends with it.
        while (!quit && platform::takeMessage(message, window)) {
            switch (message.kind) {
                case platform::MessageKind::Quit:
                case platform::MessageKind::QuitRequest:
                case platform::MessageKind::Close: quit = true; break;
                case platform::MessageKind::KeyDown: keys.push_back(message); break;
                default: break;
            }
        }
        return quit;
    }

    std::deque<platform::Message> keys;
    bool quit = false;
    double resizedAt = 0.0;  // when the size last changed; 0 once the demo has followed
    std::function<void()> beforePresenting;  // draws over the finished picture
    double fps = 0.0, frameMs = 0.0;        // smoothed over the last few frames

private:
    double presentedAt = 0.0, lastBefore = 0.0;
    int aspectWidth_, aspectHeight_;    // the picture's aspect: the window's first size
    int windowWidth_, windowHeight_;    // the window's size when the picture last followed it
};

// A file that does not load stops nothing: it is said on the terminal (the
// log has it already) and shown on the overlay until it loads again.
class StudioReport final : public FailureReport {
public:
    void effectFailed(const char* effectName, const BrokenFile& file, const char* error) override {
        if (file.path.empty()) std::fprintf(stderr, "quillon-studio: %s>init error : %s\n", effectName, error);
        else std::fprintf(stderr, "quillon-studio: %s\n", brokenFileText(file).c_str());
    }
};

class StudioDemo final : public Demo {
public:
    StudioDemo(StudioDriver& driver, double startAt) : driver_(driver), startAt_(startAt) {}

    ErrorCode init(Driver* d) override {
        registry.setFailureReport(&report_);
        ErrorCode r = Demo::init(d);
        takeBrokenFiles();
        controls_ = new StudioControls(partStarts(), double(script().end()));
        if (startAt_ > 0) jumpTo(startAt_);
        if (!dataWatch_.open("data")) logPrintf("STUDIO> data/ cannot be watched: R reloads it\r\n");
        driver_.beforePresenting = [this] {
            if (!controls_ || phase != kPhaseRunning) return;
            std::vector<OverlayLine> lines;
            if (controls_->overlay)
                lines.push_back({overlayText(now(), currentPart, driver_.fps, driver_.frameMs, controls_->paused,
                                             controls_->looping)});
            // The script's mistake shows whether the status line does or not.
            if (!scriptMistake_.empty()) lines.push_back({scriptMistake_, true});
            for (const BrokenFile& file : broken_) lines.push_back({brokenFileText(file), true});
            drawOverlay(layoutOverlay(lines, driver_.width, driver_.height), driver_.width, driver_.height);
        };
        return r;
    }

    // Every mistake in the log and on stderr; the first that keeps the
    // script from playing stays on the overlay until a reading has none.
    // (A file the script names that is missing is the effects' to report.)
    void reportScriptErrors(const ScriptReading& reading) override {
        for (const std::string& line : scriptErrorLines(reading)) {
            logPrintf("%s\r\n", line.c_str());
            std::fprintf(stderr, "quillon-studio: %s\n", line.c_str());
        }
        scriptMistake_.clear();
        for (size_t i = 0; i < reading.errors.size() && scriptMistake_.empty(); ++i)
            if (reading.errors[i].kind != ScriptError::Kind::MissingFile) scriptMistake_ = reading.errorText(i);
    }

    ~StudioDemo() override { delete controls_; }

    // The keys pressed since the last frame, then the loop, then the frame.
    void update() override {
        if (phase == kPhaseRunning && controls_) {
            while (!driver_.keys.empty()) {
                const platform::Message key = driver_.keys.front();
                driver_.keys.pop_front();
                act(controls_->onKey(key, now()));
                if (driver_.quit) return;
            }
            act(controls_->onFrame(now()));
            if (driver_.resizedAt > 0 && platform::monotonicSeconds() - driver_.resizedAt > kSettle) {
                driver_.resizedAt = 0.0;
                reload();
            }
            // A saved file under data/ comes back in place once the writes
            // have settled (an editor may write a file in several steps).
            if (dataWatch_.changed()) dataChangedAt_ = platform::monotonicSeconds();
            if (dataChangedAt_ > 0 && platform::monotonicSeconds() - dataChangedAt_ > kDataSettle) {
                dataChangedAt_ = 0.0;
                logInfo("STUDIO> data/ changed: reloading\r\n");
                reload();
            }
        }
        Demo::update();
    }

    // Part 0 draws nothing: the player and the capture show the title card
    // (the loading picture) that loading left in the picture. The studio
    // gets to part 0 from other parts too, and after a resize: it draws the
    // card itself while part 0 plays.
    void render() override {
        if (phase == kPhaseRunning && currentPart == 0 && layers.empty()) drawTitleCard();
        Demo::render();
    }

    // The last part ends the player; the studio holds its frame, paused.
    void onFrame(float, float, int32_t part) override {
        if (!script().empty() && part == script().lastPart() && controls_ && !controls_->paused) {
            controls_->paused = true;
            pauseMusic();
        }
    }

private:
    double now() { return double(clockSeconds()); }

    void act(const StudioAction& action) {
        switch (action.kind) {
            case StudioAction::Kind::None: break;
            case StudioAction::Kind::Quit: driver_.quit = true; break;
            case StudioAction::Kind::Jump: jumpTo(action.to); break;
            case StudioAction::Kind::Pause: pauseMusic(); break;
            case StudioAction::Kind::Resume:
                // Past the end there is nothing to resume: from the start.
                if (!script().empty() && currentPart == script().lastPart()) jumpTo(0.0);
                music->seek(music->timeMs());
                if (music->play() != Ok) requestQuit(1);  // after the music's box
                break;
            case StudioAction::Kind::Reload: reload(); break;
        }
    }

    std::vector<double> partStarts() const {
        std::vector<double> starts;
        for (const PartTrigger& entry : partTable) starts.push_back(entry.time);
        return starts;
    }

    // The script and the files read again, the production built again
    // where it is: at the same music time, paused or playing as it was,
    // a loop on the part at the same place in the table.
    void reload() {
        ScriptReading reading = readProductionScript();
        reportScriptErrors(reading);
        if (reading.playable()) {
            logInfo("STUDIO> %s read: %zu parts\r\n", reading.file.c_str(), reading.script.parts.size());
            rebuild(&reading.script);
        } else {
            logPrintf("STUDIO> %s has mistakes: the last script that read well plays on\r\n", reading.file.c_str());
            rebuild(nullptr);
        }
        const double t = now();
        if (controls_->looping && (t < controls_->loopStart || t >= controls_->loopEnd)) seekBoth(controls_->loopStart);
        else seek(float(t));
        logInfo("STUDIO> at %.3f s, part %d\r\n", double(clock()), int(currentPart));
    }

    // The window's size is followed once it has settled, a change under
    // data/ after a shorter while (an editor may write a file in steps, but
    // a save should show at once).
    static constexpr double kSettle = 0.3;
    static constexpr double kDataSettle = 0.1;

    void pauseMusic() {
        const int32_t ms = music->timeMs();
        music->stop();
        music->seek(ms);
    }

    void jumpTo(double seconds) {
        seekBoth(seconds);
        logInfo("STUDIO> at %.3f s, part %d\r\n", double(clock()), int(currentPart));
    }

    // The timeline and the music at `seconds`, to the millisecond the music
    // clock will read there.
    void seekBoth(double seconds) {
        const int32_t ms = int32_t(std::lround(seconds * 1000.0));
        const float t = float(ms) * 0.001f;
        if (t < clock()) rebuild(nullptr);
        seek(t);
        music->seek(ms);
    }

    // The production as loading leaves it, from the files as they are now,
    // playing next (when given) in place of the script that played.
    void rebuild(Script* next) {
        rewind();
        if (next) {
            useScript(std::move(*next));
            buildPartTable();
            controls_->setParts(partStarts(), double(script().end()));
        }
        preload();
        takeBrokenFiles();
    }

    void drawTitleCard() {
        if (!titleCardLoaded_) {
            titleCardLoaded_ = true;
            titleCardOk_ = titleCard_.init(kLoadingPicture) == Ok;
        }
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, driver_.width, driver_.height);
        if (titleCardOk_) {
            titleCard_.render(0.0f);
        } else {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glPopAttrib();
    }

    // The files that failed in the load just done go on the overlay; a file
    // that failed before and loads now is said to be mended.
    void takeBrokenFiles() {
        for (const BrokenFile& before : broken_) {
            const auto& now = registry.brokenFiles();
            if (std::none_of(now.begin(), now.end(), [&](const BrokenFile& b) { return b.path == before.path; })) {
                logInfo("STUDIO> %s loads again\r\n", before.path.c_str());
                std::fprintf(stderr, "quillon-studio: %s loads again\n", before.path.c_str());
            }
        }
        broken_ = registry.brokenFiles();
    }

    StudioDriver& driver_;
    double startAt_;
    StudioReport report_;
    std::vector<BrokenFile> broken_;  // shown on the overlay
    BackgroundTextureEffect titleCard_;  // the loading picture, for part 0
    bool titleCardLoaded_ = false, titleCardOk_ = false;
    StudioControls* controls_ = nullptr;
    platform::FolderWatch dataWatch_;
    double dataChangedAt_ = 0.0;  // when data/ last changed; 0 once reloaded
    std::string scriptMistake_;   // the first of the script last read, or ""
};

// The run, until Escape, a quit signal or a fatal failure ends it: its
// status, or 1 when it could not start.
int studio(const StudioOptions& options, ScriptReading& script) {
    Os os;
    StudioDriver driver(options.width, options.height);
    StudioDemo demo(driver, options.at);
    demo.reportScriptErrors(script);
    demo.useScript(std::move(script.script));
    const ErrorCode r = os.runWith(demo, driver);
    if (r == Ok) return os.exitStatus;
    // Only the window and its OpenGL context can fail to start.
    const char* text = errorText(r);
    logPrintf("%s\r\n", text);
    std::fprintf(stderr, "quillon-studio: %s (%s)\n", platform::displayProblem(), text);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("quillon-studio", kStudioOptions, printStudioUsage);
    if (std::optional<int> end = line.read(argc, argv)) return *end;
    StudioOptions options;
    std::string error;
    if (!parseStudioOptions(line, options, error)) return line.usageError(error);
    // The player's rule for where the production is read and the log written.
    const Places places = settlePlaces();
    if (!places.found) {
        std::fprintf(stderr, "quillon-studio: %s\n", places.problem.c_str());
        return 1;
    }
    // The script first: --part means its parts. One that cannot be read
    // plays nothing until it can.
    ScriptReading script = readProductionScript();
    if (!placeStudioStart(options, script.script, error)) return line.usageError(error);
    // Ctrl-C, SIGTERM and SIGHUP end the run as Escape does.
    platform::catchQuitSignals();
    // What would stop the studio with a box is said on the terminal.
    platform::showBoxesOnTerminal();
    return endWithLogPlace("quillon-studio", studio(options, script));
}
