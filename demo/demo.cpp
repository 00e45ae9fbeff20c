// Demo: loading, the frame step on the music clock, the script's walk over
// its steps (demo/script.h, read from data/script.txt through
// demo/production_script.h), and the production's end as a quit request
// to the Os. Leans on the timeline, the music (sound/music.h), the
// "bg_texture" effect for the loading picture and the OpenGL driver.
#include "demo/demo.h"


#include "demo/curves.h"
#include "demo/production_script.h"
#include "demo/standard_effects.h"
#include "fx/texture_effects.h"
#include "platform/opengl.h"
#include "platform/window.h"
#include "sound/music.h"

Demo::~Demo() { delete music; }

ErrorCode Demo::init(Driver* d) {
    App::init(d);
    registerStandardEffects(registry);
    if (!scriptGiven_) {
        ScriptReading reading = readScriptFile(kScriptFile, registry);
        if (!reading.errors.empty() && reading.errors[0].kind == ScriptError::Kind::Unreadable) {
            // Nothing to play: the run does not start, and says why.
            logPrintf("%s\r\n", reading.errorText(0).c_str());
            setErrorTextf("%s", reading.errorText(0).c_str());
            return CustomError;
        }
        reportScriptErrors(reading);
        useScript(std::move(reading.script));
    }
    music = new Music(kMusicFile);  // a failure has shown its box
    if (music->failed()) {
        requestQuit(1);
        return Ok;
    }
    buildPartTable();

    // The loading picture, drawn by an effect of its own outside the pool,
    // twice so that both buffers hold it. A missing picture stops nothing;
    // the log says what was wrong with it.
    {
        BackgroundTextureEffect loading;
        clearFileFailure();
        if (loading.init(kLoadingPicture) != Ok && fileFailure()) logPrintf("%s\r\n", fileFailure());
        for (int round = 0; round < 2; ++round) {
            loading.render(0.0f);
            if (currentDriver) currentDriver->endFrame();
        }
        // Its own texture, shared with nobody and never drawn again: a
        // megabyte of the peak while everything else loads.
        if (loading.texture != 0) glDeleteTextures(1, &loading.texture);
    }

    preload();
    if (warmUpRenderer) warmUp();
    music->play();
    if (music->failed()) requestQuit(1);
    return Ok;
}

void Demo::shutdown() {
    // The sound output's thread must not be left reading the stream while
    // the process tears down.
    if (music) music->stop();
    registry.clearRegistry();
}

void Demo::update() { pass(true); }

void Demo::render() { pass(false); }

void Demo::pass(bool hidden) {
    if (phase != kPhaseRunning) return;
    const float t = clockSeconds();
    if (!hidden) redrawSkippedPass(t);
    production.skippedPass.pending = false;
    hiddenPass_ = hidden;
    advance(t);
    hiddenPass_ = false;
}

namespace {

// Runs draw with an empty scissor box: every command, state change and
// effect counter as drawn, no fragment.
template <class Draw>
void unseen(Draw draw) {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissoring = glIsEnabled(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    draw();
    if (!scissoring) glDisable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
}

}  // namespace

void Demo::renderLayers(float t) {
    const float until =
        hiddenPass_ && skipHiddenPixels ? paintedOverUntil(t, production.width, production.height) : t;
    if (!(until > t)) {
        Timeline::renderLayers(t);
        return;
    }
    // What the layers leave for the next pass (GL state, matrices) is as
    // drawn; their pixels would be painted over, unless the render pass
    // reads its clock at until or later.
    ProductionState::SkippedPass& skipped = production.skippedPass;
    skipped.pending = true;
    skipped.t = t;
    skipped.until = until;
    glGetIntegerv(GL_MATRIX_MODE, &skipped.matrixMode);
    glGetFloatv(GL_MODELVIEW_MATRIX, skipped.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, skipped.projection);
    glGetFloatv(GL_TEXTURE_MATRIX, skipped.texture);
    glGetIntegerv(GL_VIEWPORT, skipped.viewport);
    unseen([&] { renderLayersUnseen(t); });
    ++hiddenPassesSkipped;
}

// A part that fires at t would let the skipped update pass show: its
// layers are drawn again as they were, from the matrices and viewport they
// started with. Rendering changes no effect, and nothing has stepped the
// timeline since, so the pixels are those the update pass would have drawn.
void Demo::redrawSkippedPass(float t) {
    const ProductionState::SkippedPass& s = production.skippedPass;
    if (!s.pending || t < s.until) return;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(s.texture);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(s.modelview);
    glMatrixMode(GLenum(s.matrixMode));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    production.random.seedFromTime(s.t);
    Timeline::renderLayers(s.t);
    ++hiddenPassesRedrawn;
}

void Demo::renderUnseen(float t) {
    unseen([&] {
        production.random.seedFromTime(t);
        renderLayersUnseen(t);
    });
}

void Demo::warmUp() {
    const Random seed = production.random;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    constexpr GLenum kStacks[] = {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW};
    for (GLenum stack : kStacks) {
        glMatrixMode(stack);
        glPushMatrix();
    }
    unseen([&] {
        for (const Rehearsal& rehearsal : rehearsals()) {
            production.random.seedFromTime(rehearsal.t);
            for (const Layer& layer : rehearsal.layers) {
                layer.effect->rehearse(layerTime(layer, rehearsal.t));
                ++layersRehearsed;
            }
            // A software rasterizer keeps what each drawing needs until the
            // frame is flushed, even where no pixel is drawn: unflushed, the
            // whole warm-up would pile up there at once.
            glFlush();
        }
    });
    for (GLenum stack : kStacks) {
        glMatrixMode(stack);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
    production.random = seed;
}

int32_t Demo::clockMs() { return music ? music->timeMs() : 0; }

float Demo::clockSeconds() { return float(clockMs()) * 0.001f; }

void Demo::requestQuit(int status) {
    if (OsBase* os = OsBase::instance()) os->requestQuit(status);
}

void Demo::onFrame(float, float, int32_t part) {
    if (!script_.empty() && part == script_.lastPart()) requestQuit(0);
}

void Demo::useScript(Script script) {
    script_ = std::move(script);
    scriptGiven_ = true;
}

void Demo::buildPartTable() {
    partTable.clear();
    for (const ScriptPart& entry : script_.parts) addPart(entry.time, entry.part);
}

void Demo::reportScriptErrors(const ScriptReading& reading) {
    for (const std::string& line : scriptErrorLines(reading)) logPrintf("%s\r\n", line.c_str());
    if (reading.playable()) return;
    std::string text = reading.errorText(0);
    const size_t others = reading.errors.size() - 1 + size_t(reading.moreErrors);
    if (others > 0) text += "\n\n(" + std::to_string(others) + " more in the log)";
    platform::messageBox(text.c_str(), "Script Error");
}

namespace {

Curve* makeCurve(const CurveSpec& shape) {
    switch (shape.kind) {
        case CurveKind::Linear: return new LinearCurve(shape.a, shape.b);
        case CurveKind::Trapezoid: return new TrapezoidCurve(shape.a, shape.b, shape.c);
        case CurveKind::Sine: return new SineCurve(shape.a, shape.b, shape.c);
    }
    return nullptr;
}

}  // namespace

// Runs once per part during preload (effects are created, layers and
// tracks not added) and again when the part fires (the same createEffect
// calls get the preloaded effects back in order). Every step runs whatever
// came before, so the two walks stay in step.
void Demo::onPartStart(float start, int32_t part) {
    const ScriptPart* entry = script_.find(part);
    if (!entry) return;
    setLayerTemplate(start, entry->endPart);
    std::vector<Effect*>& slots = production.slots;
    if (slots.size() < script_.slots.size()) slots.resize(script_.slots.size(), nullptr);
    for (const ScriptStep& step : entry->steps) {
        if (step.kind == ScriptStep::Kind::Track) {
            float duration = step.untilPart >= 0 ? partStartTime(step.untilPart) - start : step.seconds;
            Effect* target = step.target >= 0 && size_t(step.target) < slots.size() ? slots[size_t(step.target)] : nullptr;
            addTrack(target, makeCurve(step.curve), step.paramId, start, duration);
            continue;
        }
        const std::string parameters =
            step.hasRect ? screenRect(step.rect, production.width, production.height) : step.parameters;
        Effect* effect = createEffect(step.effect.c_str(), parameters.c_str());
        if (step.layer != LayerKind::None) addLayer(effect, step.layer == LayerKind::Progress);
        if (step.remember >= 0 && size_t(step.remember) < slots.size()) slots[size_t(step.remember)] = effect;
    }
}
