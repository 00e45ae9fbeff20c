// Fuzzes the script's reader: any text, read with the production's effect
// names and a stand-in for the files on disk, then everything a read script
// answers. What the reader hands on must hold whatever the text: parts in
// the order they play, layers ending at a part of the table, tracks on
// slots that exist and lasting some time, every mistake with a place.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/production_script.h"
#include "demo/screen_rect.h"
#include "demo/standard_effects.h"

// A broken promise names its line before the crash.
#define require(holds)                                                              \
    do {                                                                            \
        if (!(holds)) {                                                             \
            std::fprintf(stderr, "fuzz_script.cpp:%d: %s does not hold\n", __LINE__, #holds); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectRegistry* registry = [] {
        auto* r = new EffectRegistry;
        registerStandardEffects(*r);
        return r;
    }();
    static const RegistryVocabulary vocabulary(*registry);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScriptReading reading = readScript(text, "script.txt", &vocabulary, [](const std::string& path) {
        return path.size() % 3 == 0 ? std::string() : std::string("no such file");
    });

    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    require(reading.errors.size() <= kMaxScriptErrors);
    require(reading.playable() == (reading.mistakes == 0));
    for (size_t i = 0; i < reading.errors.size(); ++i) {
        const ScriptError& e = reading.errors[i];
        if (e.kind == ScriptError::Kind::Unreadable) continue;
        require(e.line >= 1 && size_t(e.line) <= lines && e.column >= 1 && !e.message.empty());
        require(!reading.errorText(i).empty());
    }

    const Script& script = reading.script;
    require(script.parts.size() <= kMaxScriptParts && script.slots.size() <= kMaxScriptSlots);
    float last = 0.0f;
    for (const ScriptPart& part : script.parts) {
        require(part.time >= last && script.find(part.part) == &part);
        last = part.time;
        const ScriptPart* end = script.find(part.endPart);
        require(end && end->time >= part.time);
        for (const ScriptStep& step : part.steps) {
            if (step.kind == ScriptStep::Kind::Effect) {
                require(step.remember < int32_t(script.slots.size()));
                if (step.hasRect) (void)screenRect(step.rect, 800, 600);
                continue;
            }
            require(step.target >= 0 && step.target < int32_t(script.slots.size()) && step.paramId >= 0);
            if (step.untilPart >= 0) require(script.partTime(step.untilPart) > part.time);
            else require(step.seconds > 0.0f);
        }
    }
    (void)script.flashingParts();
    (void)productionFiles(script);
    (void)scriptErrorLines(reading);
    return 0;
}
