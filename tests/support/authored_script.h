// The production's script as authored (demo/script.txt in the checkout),
// read with the standard effects' names: what the data generator writes
// into data/script.txt.
#pragma once
#include "demo/script.h"

namespace test {

// Read once; a mistake in it fails the test that asks.
const Script& authoredScript();
// Its text.
std::string authoredScriptText();

}  // namespace test
