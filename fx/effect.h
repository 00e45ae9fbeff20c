// Effect: one visual element of the production. Configured once from a
// parameter string (init), fed numbered float parameters while it runs
// (setParam) and drawn for a time value (render): seconds since its layer
// started, or the layer's progress, as the layer decides. An effect whose
// look depends on how long it has been shown, not only on that time value,
// is told of each stretch of music time its layer was live (elapse), drawn
// or not; render itself changes nothing that lasts (fx/pace.h).
//
// Effects draw straight into the current OpenGL context with the screen size
// of their production's state, and hand GL state on to the layers after
// them. What lasts across frames and is shared by the effects of a
// production (counters, random draws) lives in that state too, never in
// statics of the process (fx/production_state.h).
#pragma once
#include <cstdint>
#include <new>
#include <span>

#include "fx/production_state.h"
#include "kernel/error.h"

// What one render does to the frame's pixels, as far as the frame step
// needs to know to tell whether an earlier drawing of the same frame can
// still show (demo/overdraw.h). A claim holds in the state every effect
// leaves behind: blending, texturing and lighting off, depth writes on, the
// default depth function and clear depth. Anything an effect does not
// claim counts as Unknown.
struct Footprint {
    enum class Kind : uint8_t {
        Unknown,      // may read and write colour and depth of the viewport
        None,         // draws no pixel (matrices and state only)
        Viewport,     // sets the viewport to the rectangle; draws no pixel
        ClearsDepth,  // clears the whole depth buffer
        Covers,       // writes every pixel of the viewport opaque, reading neither colour nor depth
        CoversOverClearedDepth,  // the same, where the viewport's depth is as cleared; writes depth
    };
    Kind kind = Kind::Unknown;
    int32_t x = 0, y = 0, width = 0, height = 0;  // Viewport: window pixels, origin at the lower left
};

class Effect {
public:
    virtual ~Effect() = default;
    virtual ErrorCode init(const char* parameters) {
        (void)parameters;
        return Failed;
    }
    virtual void setParam(int32_t id, float value) = 0;
    virtual void render(float t) = 0;
    // render where nothing drawn can show (the caller has set an empty
    // scissor box), for the rendering state it leaves to the layers after
    // it: every state and matrix change as render makes them. An effect may
    // leave out drawing that changes no such state; by default it is render.
    virtual void renderUnseen(float t) { render(t); }
    // seconds of music time passed with the effect's layer live.
    virtual void elapse(double seconds) { (void)seconds; }
    // What the next render does to the pixels, in the effect's present state.
    virtual Footprint footprint() const { return {}; }
    // Draws what render(t) draws, for the drawing's sake alone (a renderer
    // that prepares its code the first time it meets a combination of state
    // meets it here), and leaves the effect as it was. Effects whose render
    // changes nothing that lasts need not override it.
    virtual void rehearse(float t) { render(t); }

    // The production the effect belongs to; its maker sets it before init.
    // Null for an effect made outside any production.
    ProductionState* production = nullptr;
    ProductionState& state() const { return production ? *production : ProductionState::loose(); }
};

// A parameter an effect type takes through setParam, by the name the
// script calls it. Each type that takes any lists them beside their ids as
// kParameters, which its factory hands on.
struct EffectParameter {
    const char* name;
    int32_t id;
};

// Makes new, not yet initialised effects of one type, registered by name.
class EffectFactory {
public:
    explicit EffectFactory(const char* typeName) : name(typeName) {}
    virtual ~EffectFactory() = default;
    virtual Effect* create() = 0;
    // The parameters the type's effects take by name; none by default.
    virtual std::span<const EffectParameter> parameters() const { return {}; }

    const char* name;  // a static literal, not owned
};

template <class E>
class EffectFactoryOf : public EffectFactory {
public:
    using EffectFactory::EffectFactory;
    // Null when memory runs out; instantiate reports it.
    Effect* create() override { return new (std::nothrow) E; }
    std::span<const EffectParameter> parameters() const override {
        if constexpr (requires { E::kParameters; }) return E::kParameters;
        else return {};
    }
};
