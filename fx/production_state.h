// ProductionState: everything that lasts from frame to frame and belongs
// to one production rather than to the process. The timeline owns one
// (demo/timeline.h), hands it to every effect it makes (Effect::production,
// set before init) and resets it when it rewinds, so going back to a time
// or reading the production again finds it as loading left it, and two
// productions in one process keep apart.
//
// The effects read the screen size they draw for and keep their shared
// counters and their random draws here; the script keeps the effects its
// slots name; the frame step keeps its record of a pass it did not
// rasterize. The shared-load store outlives a reset: it holds GL objects
// of the context by file, found again only while the file is unchanged.
#pragma once
#include <cstdint>
#include <vector>

#include "fx/random.h"
#include "modules/shared_loads.h"

class Effect;

struct ProductionState {
    // The screen the effects draw for, in pixels: the current driver's
    // size, which the timeline copies here before each step.
    int32_t width = 0, height = 0;

    // Music seconds any square grid was shown (their shared spin) and
    // renders' worth of music time any spinning card was shown (their
    // shared cycle): fx/geometry_effects.h.
    double gridSpinSeconds = 0.0;
    double cardRenders = 0.0;

    // Every random draw of the effects, seeded from the clock each frame.
    Random random;

    // The effects the script's slots hold (demo/script.h), by slot.
    std::vector<Effect*> slots;

    // An update pass that ran every drawing command but rasterized
    // nothing (demo/demo.h): its clock, the render clock from which its
    // picture would show, and the matrices and viewport it started with.
    struct SkippedPass {
        bool pending = false;
        float t = 0.0f;
        float until = 0.0f;
        int32_t matrixMode = 0;
        float modelview[16] = {}, projection[16] = {}, texture[16] = {};
        int32_t viewport[4] = {};
    } skippedPass;

    // Textures and mesh lists shared by file (modules/shared_loads.h).
    SharedLoads loads;

    // Back to what loading starts from; the screen size and the loads
    // stay. The viewport copy becomes nobody's: its pixels belong to
    // effects that are gone.
    void reset();

    // The state of effects made outside any production (a test's, the
    // loading picture): one for the process, its size the current
    // driver's whenever it is asked for.
    static ProductionState& loose();
};
