// The authored script, compiled in from demo/script.txt (cmake/embed_text.cmake).
#include "tools/datagen/authored_script.h"

#include <cstdio>
#include <cstdlib>

// The text's length comes from _SIZE, not from a terminating zero.
extern const char kAuthoredScript[];
extern const size_t kAuthoredScript_SIZE;

namespace datagen {

std::string_view authoredScriptText() { return std::string_view(kAuthoredScript, kAuthoredScript_SIZE); }

const Script& authoredScript() {
    // The static is set up once, on the first call. If reading fails, every error is printed and
    // the process exits with status 1, so callers only ever see a script that read cleanly.
    static const Script script = [] {
        ScriptReading reading = readScript(authoredScriptText(), "demo/script.txt", nullptr, nullptr);
        if (!reading.ok()) {
            for (size_t i = 0; i < reading.errors.size(); ++i)
                std::fprintf(stderr, "%s\n", reading.errorText(i).c_str());
            std::exit(1);
        }
        return reading.script;
    }();
    return script;
}

}  // namespace datagen
