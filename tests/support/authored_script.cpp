// The authored script, read for the tests.
#include "tests/support/authored_script.h"

#include <gtest/gtest.h>

#include "demo/production_script.h"
#include "demo/standard_effects.h"
#include "tests/support/test_support.h"

namespace test {

std::string authoredScriptText() { return readFile(sourceDir() + "/demo/script.txt"); }

const Script& authoredScript() {
    // A function-local static, so the script is read once per process against the standard
    // effects' names. The registry and vocabulary live only for the read.
    static const ScriptReading reading = [] {
        EffectRegistry registry;
        registerStandardEffects(registry);
        const RegistryVocabulary vocabulary(registry);
        return readScript(authoredScriptText(), "demo/script.txt", &vocabulary, nullptr);
    }();
    // Errors are reported on every call, not only the first, so each test that asks fails.
    for (size_t i = 0; i < reading.errors.size(); ++i) ADD_FAILURE() << reading.errorText(i);
    return reading.script;
}

}  // namespace test
