// The production's script as the programs read it: a file, read with the
// effect registry's names and parameters (fx/registry.h) and checked
// against the files on disk (platform/files.h).
//
//   EffectRegistry registry;
//   registerStandardEffects(registry);
//   ScriptReading reading = readScriptFile(kScriptFile, registry);
//   for (size_t i = 0; i < reading.errors.size(); ++i) logPrintf("%s\r\n", reading.errorText(i).c_str());
#pragma once
#include <string>
#include <vector>

#include "demo/script.h"
#include "fx/registry.h"

// What a registry knows of its effects, for the reader.
class RegistryVocabulary : public ScriptVocabulary {
public:
    explicit RegistryVocabulary(const EffectRegistry& registry) : registry_(registry) {}
    std::vector<std::string> effects() const override;
    std::vector<ScriptParameter> parameters(std::string_view effect) const override;

private:
    const EffectRegistry& registry_;
};

// Why path cannot be read as a file ("no such file", "is a folder, not a
// file"), or "" when it can.
std::string fileProblem(const std::string& path);

// Reads the script at path (kScriptFile by default, "./data/script.txt").
// The files it names ("./data/...") are looked for under folder, the one
// the production runs in ("" for the working directory). Messages name the
// file as path does, without a leading "./". A file that cannot be read at
// all gives one error of kind Unreadable and an empty script.
ScriptReading readScriptFile(const std::string& path, const EffectRegistry& registry, const std::string& folder = "");

// Reads the script in dataFolder (ending in '/'), the data folder itself,
// wherever it is: the files it names ("./data/...") are looked for there.
// Messages name it data/script.txt, as the production does.
ScriptReading readScriptIn(const std::string& dataFolder, const EffectRegistry& registry);

// The same with the production's own effects (registerStandardEffects).
ScriptReading readProductionScript(const std::string& folder = "");

// The reading's errors as lines for a log or a terminal: every error, then
// a line for those left out.
std::vector<std::string> scriptErrorLines(const ScriptReading& reading);
