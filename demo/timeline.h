// Timeline: the production's scheduling core. A table of numbered parts with
// start times, the layers drawn every frame between two part boundaries, the
// parameter tracks that animate effect parameters along a curve, the effect
// pool, and the effect registry.
//
// What a part does is the subclass's onPartStart hook (the script). The
// owner fills the registry and the part table, calls preload once (every
// part's hook runs with the phase preloading: createEffect instantiates and
// records, addLayer and addTrack add nothing), then calls advance(t) every
// frame; in the running phase createEffect hands back the recorded effects
// one by one, in the order they were recorded.
//
// The timeline hands every effect the music time it stands for: each live
// layer's effect elapses by the part of the time since the last step that
// lay between the layer's start and end (also when the layer ends in the
// step, though it is not drawn then), and each track's setParam stands for
// its share of that time (fx/pace.h). Before the layers are drawn the
// effects' generator is seeded from the clock. So the state at time t does
// not depend on how the time up to t was cut into steps, and seek(t) can
// reach it by stepping through the schedule's own moments only.
//
// The timeline owns the registry, the part table, the layers, the tracks
// with their curves, every effect in the pool and the production's state
// (fx/production_state.h), which it hands to every effect it makes and
// resets when it rewinds; layers and tracks only refer to pool effects.
// Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "demo/curves.h"
#include "fx/effect.h"
#include "fx/registry.h"
#include "fx/production_state.h"

struct Layer {
    float start = 0.0f;  // scheduled start of the part that added the layer
    float end = 0.0f;    // start of the end part (0.0 when it is not in the table)
    bool normalized = false;  // render gets the progress start..end instead of seconds
    int32_t endPart = 0;      // removed when this part fires
    Effect* effect = nullptr; // the pool's, may be null
};

struct PartTrigger {
    float time = 0.0f;  // scheduled start, seconds on the timeline clock
    bool fired = false;
    int32_t part = 0;
    // What the part's hook added while preloading: the layers and the
    // effects of the tracks it will add when it fires.
    std::vector<Layer> layers;
    std::vector<Effect*> trackedEffects;
};

struct ParamTrack {
    Effect* effect = nullptr;  // the pool's, may be null
    Curve* curve = nullptr;    // owned by the track
    int32_t paramId = 0;
    float start = 0.0f;
    float duration = 0.0f;
};

class Timeline {
public:
    static constexpr int32_t kPhaseIdle = -1;
    static constexpr int32_t kPhaseRunning = 0;
    static constexpr int32_t kPhasePreloading = 1;

    Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    virtual ~Timeline();

    // start is the part's scheduled time from the table, not the clock.
    virtual void onPartStart(float start, int32_t part) {
        (void)start;
        (void)part;
    }
    // Called at the end of every advance.
    virtual void onFrame(float t, float partTime, int32_t part) {
        (void)t;
        (void)partTime;
        (void)part;
    }

    // Appends; the table is not sorted, advance fires entries in table order.
    void addPart(float time, int32_t part);
    // Time of the first entry for part, 0.0 when there is none.
    float partStartTime(int32_t part) const;
    // The start, end and end part that the next addLayer calls use.
    void setLayerTemplate(float start, int32_t endPart);
    // Running phase only; otherwise nothing is added.
    void addLayer(Effect* effect, bool normalized);
    // Running phase: appends a track that owns curve. Any other phase: deletes
    // the curve at once and appends nothing. A null curve adds nothing.
    void addTrack(Effect* effect, Curve* curve, int32_t paramId, float start, float duration);
    // Running phase: the next pool entry (null past the end), names ignored.
    // Otherwise: instantiate through the registry and append the result,
    // effect or null, to the pool.
    Effect* createEffect(const char* name, const char* parameters);
    // Runs every part's hook once with the phase preloading, drops whatever
    // layers and tracks that left, then enters the running phase with the
    // pool cursor on the first entry. Effects made meanwhile share the
    // textures and mesh lists of one file (modules/shared_loads.h), also
    // with those of earlier preloads while the file is unchanged; after a
    // rewind, what earlier preloads made and no effect asked for again
    // (a file since changed or no longer named) is deleted. Each preload is
    // a new load for the registry's reports (beginLoad).
    void preload();
    // The frame step: fire due parts in table order, run tracks, hand the
    // layers their time, seed the effects' generator, render layers
    // (renderLayers), then onFrame.
    void advance(float t);
    // Puts the timeline at t without drawing frames: the frame steps up to
    // t run at the moments something starts or ends (part times, track
    // ends) and at t, rendering nothing visible (renderUnseen) and calling
    // no onFrame, so parts fire in order and effects are left as playing to
    // t would leave them. The next advance(t) draws the frame. Forward
    // only: a t before the last step changes nothing and returns false.
    bool seek(float t);
    // Back to before preload: the layers, the tracks and every pool effect
    // are deleted, no part has fired, the clock reads 0 and the production's
    // state is as loading starts from. The registry and
    // the part table (its times) stay. preload then builds the production afresh (from
    // the files as they are now) and seek can go anywhere again.
    void rewind();
    // The clock of the last step.
    float clock() const { return clock_; }

    // How long a pass drawn after a pass at t paints over every pixel of a
    // width x height frame, colour and depth (demo/overdraw.h), whatever the
    // pass at t drew: the next pass does when its clock reads before the
    // time returned, parts due by then having fired first. Minus infinity
    // when the layers as they are do not; parts due kPaintOverHorizon
    // seconds or more after t are not looked at, so it is at most t plus
    // that. Effects that a track animates do not count as covering: the
    // track may change them.
    float paintedOverUntil(float t, int32_t width, int32_t height) const;
    static constexpr float kPaintOverHorizon = 1.0f;

    // The drawings a part's first frame makes, for every part: the layers
    // as they stand when it fires (from what preload noted), at its time,
    // in table order. Drawn one after another, they meet every combination
    // of drawing state the production's frames meet, each coming after
    // what comes before it in play (the last part's layers). For a renderer
    // that prepares code the first time it meets a combination. Layers
    // without an effect are left out, and so are parts that draw nothing.
    struct Rehearsal {
        float t = 0.0f;
        std::vector<Layer> layers;
    };
    std::vector<Rehearsal> rehearsals() const;
    // The time value a layer's effect is drawn with at t: seconds since the
    // layer's start, or its progress for a normalized layer.
    static float layerTime(const Layer& layer, float t);

    EffectRegistry registry;
    std::list<PartTrigger> partTable;
    std::list<Layer> layers;
    std::list<Effect*> pool;  // entries may be null (a failed instantiation)
    std::list<ParamTrack> tracks;
    // What lasts across frames: the screen size the effects draw for (the
    // current driver's, copied at every step and preload), their counters
    // and generator, the script's slots, the frame step's records.
    ProductionState production;
    int32_t currentPart = 0;        // the part fired last
    float currentPartStart = 0.0f;  // and its scheduled time
    int32_t phase = kPhaseIdle;

protected:
    // Renders every layer with its time value.
    virtual void renderLayers(float t);
    // The same, each layer's renderUnseen: for a caller that lets no pixel
    // of it show.
    void renderLayersUnseen(float t);
    // Called by seek after its step at the last moment before its end
    // where parts fired, and at its end: an owner that draws lets the
    // layers at t run their drawing without showing it, for the state it
    // leaves. Nothing here.
    virtual void renderUnseen(float t) { (void)t; }

private:
    void releaseEffects();
    void step(float t, bool draw);
    // The screen size the effects draw for follows the current driver's.
    void followScreen();

    int32_t firedParts_ = 0;

    std::list<Effect*>::iterator cursor_ = pool.end();
    float clock_ = 0.0f;  // every live layer has elapsed up to here
    PartTrigger* preloading_ = nullptr;  // the entry whose hook runs in preload
    float templateStart_ = 0.0f;
    float templateEnd_ = 0.0f;
    int32_t templateEndPart_ = 0;
};
