// Reading the production's script from its file with the registry's names.
#include "demo/production_script.h"

#include <cstring>
#include <functional>

#include "demo/standard_effects.h"
#include "platform/files.h"

// Every factory with a name, in the registry's order.
std::vector<std::string> RegistryVocabulary::effects() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < registry_.count(); ++i)
        if (const char* name = registry_.factory(i)->name) names.push_back(name);
    return names;
}

// An effect the registry does not have gets no parameters; the view is copied into a string
// because findFactory takes a terminated C string.
std::vector<ScriptParameter> RegistryVocabulary::parameters(std::string_view effect) const {
    std::vector<ScriptParameter> out;
    const EffectFactory* factory = registry_.findFactory(std::string(effect).c_str());
    if (!factory) return out;
    for (const EffectParameter& p : factory->parameters()) out.push_back({p.name, p.id});
    return out;
}

// Missing gives the platform's text for the open failure; any other kind that is not a regular
// file gives "is " and the kind's name, then ", not a file".
std::string fileProblem(const std::string& path) {
    const platform::FileStatus status = platform::fileStatus(path);
    if (status.kind == platform::FileKind::Regular) return "";
    if (status.kind == platform::FileKind::Missing) return platform::openFailureText(status.error);
    return std::string("is ") + platform::fileKindName(status.kind) + ", not a file";
}

namespace {

// The script read from where, named shown in its messages; locate turns a
// file it names ("./data/...") into the path to look for.
ScriptReading readScriptAt(const std::string& where, const std::string& shown, const EffectRegistry& registry,
                           const std::function<std::string(const std::string&)>& locate) {
    std::string text, why;
    if (!platform::readFile(where, text, kMaxScriptBytes, &why)) {
        ScriptReading reading;
        reading.file = shown;
        reading.errors.push_back({ScriptError::Kind::Unreadable, 0, 0, why});
        reading.mistakes = 1;
        return reading;
    }
    // Holds a reference to registry, so it is built here and used only for this one readScript
    // call.
    const RegistryVocabulary vocabulary(registry);
    // Each file the script names is checked at the path locate gives it.
    return readScript(text, shown, &vocabulary, [&locate](const std::string& file) { return fileProblem(locate(file)); });
}

// Removes one leading "./" only: "./data/a.png" becomes "data/a.png"; "data/a.png" and "../a.png"
// stay as they are.
std::string withoutDotSlash(const std::string& path) { return path.rfind("./", 0) == 0 ? path.substr(2) : path; }

}  // namespace

ScriptReading readScriptFile(const std::string& path, const EffectRegistry& registry, const std::string& folder) {
    const std::string shown = withoutDotSlash(path);
    // With folder "/pack" and path "./data/script.txt" the file read is joinPath("/pack",
    // "data/script.txt"); with no folder the path is used as given.
    const std::string where = folder.empty() ? path : platform::joinPath(folder, shown);
    // The script names files from the folder the production runs in.
    return readScriptAt(where, shown, registry, [&folder](const std::string& file) {
        return folder.empty() ? file : platform::joinPath(folder, withoutDotSlash(file));
    });
}

ScriptReading readScriptIn(const std::string& dataFolder, const EffectRegistry& registry) {
    // The first seven characters of kScriptFile, the length of "./data/", taken as the prefix the
    // script's file words start with.
    const std::string data = std::string(kScriptFile).substr(0, std::strlen("./data/"));
    return readScriptAt(dataFolder + "script.txt", withoutDotSlash(kScriptFile), registry,
                        [&](const std::string& file) {
                            // With dataFolder "/pack/", "./data/logo.png" is looked for at
                            // "/pack/logo.png"; a file without the prefix is looked for as
                            // written.
                            return file.rfind(data, 0) == 0 ? dataFolder + file.substr(data.size()) : file;
                        });
}

// A fresh registry for each call, filled with the standard effects, so the result depends on no
// registry of the caller.
ScriptReading readProductionScript(const std::string& folder) {
    EffectRegistry registry;
    registerStandardEffects(registry);
    return readScriptFile(kScriptFile, registry, folder);
}

std::vector<std::string> scriptErrorLines(const ScriptReading& reading) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < reading.errors.size(); ++i) lines.push_back(reading.errorText(i));
    // The count is of the errors the reading dropped, on top of those listed above it.
    if (reading.moreErrors > 0)
        lines.push_back(reading.file + ": " + std::to_string(reading.moreErrors) + " more mistakes left out");
    return lines;
}
