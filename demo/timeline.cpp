// Timeline: part table, layers, tracks and the effect pool, and the frame
// step that fires parts, runs tracks and renders layers.
#include "demo/timeline.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "demo/overdraw.h"
#include "fx/pace.h"
#include "kernel/os.h"

// Layers, tracks and the pool's effects, all let go.
void Timeline::releaseEffects() {
    layers.clear();
    for (ParamTrack& track : tracks) delete track.curve;
    tracks.clear();
    for (Effect* effect : pool) delete effect;
    pool.clear();
    cursor_ = pool.end();
}

Timeline::~Timeline() {
    releaseEffects();
    partTable.clear();
    registry.clearRegistry();
}

void Timeline::addPart(float time, int32_t part) {
    PartTrigger entry;
    entry.time = time;
    entry.part = part;
    partTable.push_back(entry);
}

float Timeline::partStartTime(int32_t part) const {
    for (const PartTrigger& entry : partTable)
        if (entry.part == part) return entry.time;
    return 0.0f;
}

void Timeline::setLayerTemplate(float start, int32_t endPart) {
    templateStart_ = start;
    templateEndPart_ = endPart;
    templateEnd_ = partStartTime(endPart);
}

void Timeline::addLayer(Effect* effect, bool normalized) {
    const Layer layer{templateStart_, templateEnd_, normalized, templateEndPart_, effect};
    if (phase == kPhaseRunning) layers.push_back(layer);
    else if (phase == kPhasePreloading && preloading_) preloading_->layers.push_back(layer);
}

void Timeline::addTrack(Effect* effect, Curve* curve, int32_t paramId, float start, float duration) {
    if (!curve) return;
    if (phase != kPhaseRunning) {
        if (phase == kPhasePreloading && preloading_) preloading_->trackedEffects.push_back(effect);
        delete curve;
        return;
    }
    tracks.push_back(ParamTrack{effect, curve, paramId, start, duration});
}

Effect* Timeline::createEffect(const char* name, const char* parameters) {
    if (phase == kPhaseRunning) {
        if (cursor_ == pool.end()) return nullptr;
        return *cursor_++;
    }
    Effect* effect = registry.instantiate(name, parameters, &production);
    pool.push_back(effect);
    return effect;
}

void Timeline::preload() {
    phase = kPhasePreloading;
    registry.beginLoad();  // a file still broken as before is not told again
    followScreen();
    SharedLoads::Use sharing(production.loads);
    production.loads.beginLoading();
    const bool afresh = pool.empty();  // no effect of an earlier preload still holds what it was given
    // Appending to a std::list keeps iterators valid, so a hook may add parts.
    for (auto it = partTable.begin(); it != partTable.end(); ++it) {
        preloading_ = &*it;
        onPartStart(it->time, it->part);
    }
    preloading_ = nullptr;
    // What files held before they changed: no effect holds it any more.
    if (afresh) production.loads.releaseUnused();
    layers.clear();
    for (ParamTrack& track : tracks) delete track.curve;
    tracks.clear();
    phase = kPhaseRunning;
    cursor_ = pool.begin();
}

void Timeline::rewind() {
    releaseEffects();
    // What preload noted of each part refers to the effects just deleted.
    for (PartTrigger& entry : partTable) {
        entry.fired = false;
        entry.layers.clear();
        entry.trackedEffects.clear();
    }
    firedParts_ = 0;
    clock_ = 0.0f;
    currentPart = 0;
    currentPartStart = 0.0f;
    phase = kPhaseIdle;
    production.reset();
}

void Timeline::followScreen() {
    if (!currentDriver) return;
    production.width = currentDriver->width;
    production.height = currentDriver->height;
}

namespace {

// The part of (from, to] that lies within start..end, in seconds.
double share(float from, float to, float start, float end) {
    double lower = std::max(double(from), double(start));
    double upper = std::min(double(to), double(end));
    return upper > lower ? upper - lower : 0.0;
}

// A layer whose end part is not in the table (end 0.0), or ends where it
// starts, runs until that part fires.
float layerEnd(const Layer& layer) {
    return layer.end > layer.start ? layer.end : std::numeric_limits<float>::infinity();
}

}  // namespace

void Timeline::advance(float t) { step(t, true); }

bool Timeline::seek(float t) {
    if (phase != kPhaseRunning || !(t >= clock_)) return false;
    for (;;) {
        // The next moment something starts or ends, at most t.
        float next = t;
        for (const PartTrigger& entry : partTable)
            if (!entry.fired && entry.time < next) next = entry.time;
        for (const ParamTrack& track : tracks)
            if (track.start + track.duration < next) next = track.start + track.duration;
        if (next < clock_) next = clock_;
        const int32_t firedBefore = firedParts_;
        step(next, false);
        // What the layers leave behind for the frames after them (the
        // rendering library's state) comes from an unseen drawing where the
        // last parts before t fired, and at t. Earlier drawings would cost
        // a frame's vertices each and mostly be drawn over.
        bool lastParts = firedParts_ != firedBefore && next < t;
        for (const PartTrigger& entry : partTable)
            if (!entry.fired && entry.time <= t) lastParts = false;
        if (lastParts || next >= t) renderUnseen(next);
        if (next >= t) return true;
    }
}

float Timeline::layerTime(const Layer& layer, float t) {
    float value = t - layer.start;
    if (layer.normalized) value = value / (layer.end - layer.start);
    return value;
}

void Timeline::renderLayers(float t) {
    for (const Layer& layer : layers)
        if (layer.effect) layer.effect->render(layerTime(layer, t));
}

void Timeline::renderLayersUnseen(float t) {
    for (const Layer& layer : layers)
        if (layer.effect) layer.effect->renderUnseen(layerTime(layer, t));
}

void Timeline::step(float t, bool draw) {
    const float from = clock_;
    followScreen();
    for (PartTrigger& entry : partTable) {
        if (entry.fired || !(entry.time <= t)) continue;
        entry.fired = true;
        ++firedParts_;
        currentPart = entry.part;
        currentPartStart = entry.time;
        const int32_t part = entry.part;
        // A layer that ends here was live up to its end; it is not drawn again.
        layers.remove_if([part, from, t](const Layer& layer) {
            if (layer.endPart != part) return false;
            if (layer.effect) layer.effect->elapse(share(from, t, layer.start, layerEnd(layer)));
            return true;
        });
        onPartStart(entry.time, entry.part);
    }
    clock_ = std::max(clock_, t);

    for (auto it = tracks.begin(); it != tracks.end();) {
        ParamTrack& track = *it;
        const float end = track.start + track.duration;
        ParamSeconds pace(share(from, t, track.start, end));
        if (end <= t) {
            if (track.effect) track.effect->setParam(track.paramId, track.curve->evaluate(1.0f));
            delete track.curve;
            it = tracks.erase(it);
        } else {
            if (track.effect) track.effect->setParam(track.paramId, track.curve->evaluate((t - track.start) / track.duration));
            ++it;
        }
    }

    for (const Layer& layer : layers)
        if (layer.effect) layer.effect->elapse(share(from, t, layer.start, layerEnd(layer)));

    if (!draw) return;
    production.random.seedFromTime(t);
    renderLayers(t);
    onFrame(t, t - currentPartStart, currentPart);
}

float Timeline::paintedOverUntil(float t, int32_t width, int32_t height) const {
    using Kind = Footprint::Kind;
    // The pass at t leaves the last viewport its layers set.
    std::optional<Footprint> start;
    for (const Layer& layer : layers) {
        if (!layer.effect) continue;
        Footprint f = layer.effect->footprint();
        if (f.kind == Kind::Viewport) start = f;
    }
    std::vector<const Effect*> tracked;
    for (const ParamTrack& track : tracks) tracked.push_back(track.effect);

    auto paints = [&](const std::vector<Layer>& next, const std::vector<const Effect*>& animated) {
        std::vector<Footprint> footprints;
        for (const Layer& layer : next) {
            if (!layer.effect) continue;
            Footprint f = layer.effect->footprint();
            const bool covers = f.kind == Kind::Covers || f.kind == Kind::CoversOverClearedDepth;
            if (covers && std::find(animated.begin(), animated.end(), layer.effect) != animated.end()) f = {};
            footprints.push_back(f);
        }
        return paintsOver(footprints, start ? &*start : nullptr, width, height);
    };
    const std::vector<Layer> now(layers.begin(), layers.end());
    if (!paints(now, tracked)) return -std::numeric_limits<float>::infinity();

    // Each time a part may come due at, the entries due by then fire in
    // table order, as advance fires them.
    std::vector<float> dueTimes;
    for (const PartTrigger& entry : partTable)
        if (!entry.fired && entry.time < t + kPaintOverHorizon) dueTimes.push_back(entry.time);
    std::sort(dueTimes.begin(), dueTimes.end());
    dueTimes.erase(std::unique(dueTimes.begin(), dueTimes.end()), dueTimes.end());
    for (float due : dueTimes) {
        std::vector<Layer> next = now;
        std::vector<const Effect*> animated = tracked;
        for (const PartTrigger& entry : partTable) {
            if (entry.fired || !(entry.time <= due)) continue;
            const int32_t part = entry.part;
            std::erase_if(next, [part](const Layer& layer) { return layer.endPart == part; });
            next.insert(next.end(), entry.layers.begin(), entry.layers.end());
            animated.insert(animated.end(), entry.trackedEffects.begin(), entry.trackedEffects.end());
        }
        if (!paints(next, animated)) return due;
    }
    return t + kPaintOverHorizon;
}

std::vector<Timeline::Rehearsal> Timeline::rehearsals() const {
    std::vector<Rehearsal> out;
    std::vector<Layer> live;
    for (const PartTrigger& entry : partTable) {
        const int32_t part = entry.part;
        std::erase_if(live, [part](const Layer& layer) { return layer.endPart == part; });
        for (const Layer& layer : entry.layers)
            if (layer.effect) live.push_back(layer);
        if (!live.empty()) out.push_back({entry.time, live});
    }
    return out;
}
