// Demo: the production's one application. It binds the timeline to the
// music clock: init loads everything before the first frame (effect types,
// the script, the music, the part table, the loading picture, every effect
// of the script), draws every drawing of the production once where nothing shows
// (the warm-up) and starts the music; each update and each render advances
// the timeline to the music position, so every frame is drawn twice. Where the
// render pass paints over the whole frame, the update pass runs every
// command but rasterizes nothing (an empty scissor box): its picture could
// never show. Whether it paints over depends on the parts that fire in the
// render pass, so on the render pass's clock: when that clock has gone past
// where the update pass was sure of it, the update pass is drawn again,
// shown, before the render pass. Its onPartStart walks the script
// (demo/script.h), read from data/script.txt.
//
// The demo never ends the process: when the script's last part fires it
// asks the Os to quit with status 0 (the run ends before anything more is
// drawn), and
// when the music cannot be played it asks with status 1, after the
// music's box; shutdown, the run's teardown, stops the music.
//
// A seam for tests and offline tools: clockMs (where the frame step reads
// the position; the music by default) or clockSeconds (the clock as the
// timeline sees it).
#pragma once
#include <string>
#include <vector>

#include "demo/screen_rect.h"
#include "demo/script.h"
#include "demo/timeline.h"
#include "kernel/os.h"

struct ScriptReading;

class Music;

class Demo : public App, public Timeline {
public:
    Demo() = default;
    ~Demo() override;

    // App. init fails (CustomError) only when the script's file cannot be
    // read at all; a script with mistakes plays as far as it reads.
    ErrorCode init(Driver* d) override;  // Ok, with a quit requested when the music cannot play
    void shutdown() override;            // stops the music, clears the registry
    void update() override;              // the frame step, the hidden pass
    void render() override;              // the frame step again, the pass that shows
    bool poll(FrameInput*) override { return false; }

    // Timeline: the script, and the end at its last part.
    void onPartStart(float start, int32_t part) override;
    void onFrame(float t, float partTime, int32_t part) override;

    // The script to play, for a tool that reads it itself before the run
    // (to know its parts) or reads it again (the studio, between rewind
    // and preload); without one, init reads kScriptFile.
    void useScript(Script script);
    const Script& script() const { return script_; }
    // The part table as the script has it, in place of the one there was.
    void buildPartTable();
    // Tells of a read script's mistakes (init calls it for the script it
    // reads): every one in the log, the first in a box unless only files it
    // names are missing (their boxes come from the effects that cannot load
    // them).
    virtual void reportScriptErrors(const ScriptReading& reading);

    Music* music = nullptr;  // owned

    // False rasterizes the update pass always, as the render pass does.
    bool skipHiddenPixels = true;
    // Update passes that rasterized nothing, since the start, and those of
    // them drawn again after all because the render pass came too late.
    int64_t hiddenPassesSkipped = 0;
    int64_t hiddenPassesRedrawn = 0;
    // False leaves out the warm-up in init (warmUp).
    bool warmUpRenderer = true;
    // Layers the warm-up drew.
    int64_t layersRehearsed = 0;

protected:
    // The position the frame step runs at, in milliseconds: the music's.
    virtual int32_t clockMs();
    // The frame step's t in seconds: clockMs converted and times 0.001f
    // (a 32-bit product). A tool that sets t itself overrides this; both
    // passes of a frame then run at the same t.
    virtual float clockSeconds();
    // Asks the Os to end the run with status for the process (nothing
    // happens where no Os exists, as in a test of the script alone).
    void requestQuit(int status);
    // Runs every layer's drawing with an empty scissor box: the state it
    // leaves, no pixel.
    void renderUnseen(float t) override;
    void renderLayers(float t) override;
    // Draws every rehearsal (Timeline::rehearsals) with no pixel written (an
    // empty scissor box), so that a renderer which compiles code for each
    // combination of drawing state has done so before the music starts,
    // not in a part's first frame. Leaves behind no GL state, matrix,
    // effect state or generator state of its own.
    virtual void warmUp();

private:
    void pass(bool hidden);
    void redrawSkippedPass(float t);
    bool hiddenPass_ = false;
    Script script_;
    bool scriptGiven_ = false;
};
