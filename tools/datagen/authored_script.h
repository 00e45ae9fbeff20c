// The production's script as authored (demo/script.txt), compiled into the
// generator: it writes it into data/ as the production's script and
// composes the music to its part times.
#pragma once
#include <string_view>

#include "demo/script.h"

namespace datagen {

// The file's text, byte for byte.
std::string_view authoredScriptText();
// The same, read; its mistakes end the generator (on stderr, status 1) the
// first time it is asked for. Names of effects and files are not checked
// here: the tests check the authored script against the effects and data.
const Script& authoredScript();

}  // namespace datagen
