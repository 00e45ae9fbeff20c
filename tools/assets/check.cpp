// quillon-assets check [DIR]: every file the production reads (the music,
// the loading picture, the script and the files the script names, through
// productionFiles), looked for in the data folder (DIR's data/, or DIR
// itself when it is one; by default the player's own choice: ./data when it
// holds the music, else the installed production) and read with the
// production's readers. One line per file, the script's mistakes under its
// line, then a summary; exit status 1 when any file is missing or does not
// read, or when there is no data folder to check (said in one line on
// standard error).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/production_script.h"
#include "demo/script.h"
#include "demo/standard_effects.h"
#include "kernel/places.h"
#include "kernel/scan_text.h"
#include "modules/Loader3DS/scene3ds.h"
#include "modules/picture.h"
#include "modules/spline_path.h"
#include "platform/files.h"
#include "sound/mp3_stream.h"
#include "tools/assets/commands.h"

namespace {

enum class Verdict { Ok, Missing, Broken };

struct Finding {
    Verdict verdict = Verdict::Ok;
    std::string detail;
};

bool endsWith(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (asciiLower(text[text.size() - n + i]) != asciiLower(tail[i]))
            return false;
    return true;
}

Finding broken(const std::string& detail) { return Finding{Verdict::Broken, detail}; }

// A production file's name inside the data folder: the script names them
// from the folder it runs in ("./data/text/demo.jpg" is "text/demo.jpg").
std::string inData(const std::string& file) {
    for (const char* prefix : {"./data/", "data/"})
        if (file.rfind(prefix, 0) == 0) return file.substr(std::strlen(prefix));
    return file;
}

Finding checkJpeg(const std::string& path) {
    RgbPicture* picture = loadJpeg(path.c_str());
    if (!picture) return broken(std::string("not a decodable JPEG: ") + jpegFailure());
    Finding f{Verdict::Ok, "JPEG " + std::to_string(picture->width) + "x" + std::to_string(picture->height)};
    freePicture(picture);
    return f;
}

Finding checkScene(const std::string& path) {
    // As the mesh effects read it: face normals, no texture coordinates.
    Scene3DS* scene = createScene3DS(path.c_str(), false, true, false);
    if (!scene) return broken(std::string("not a readable 3DS scene: ") + scene3DSFailure());
    Finding f{Verdict::Ok, "3DS scene, " + std::to_string(scene->vertexCount()) + " vertices, " +
                               std::to_string(scene->faceCount()) + " faces"};
    delete scene;
    return f;
}

Finding checkSpline(const std::string& path) {
    // The camera reads the text form.
    SplineReadReport report;
    SplinePathList paths = readSplinePathsText(path.c_str(), &report);
    if (!report.opened) return broken(report.openFailure);
    if (report.notFinite > 0) {
        // The reader's note on the first names its place: "line 12: ...".
        auto where = std::find_if(report.notes.begin(), report.notes.end(), [](const std::string& note) {
            return note.rfind("line ", 0) == 0 || note.rfind("byte ", 0) == 0;
        });
        return broken(where != report.notes.end() ? *where : "a number that is not finite");
    }
    if (!report.complete)
        return broken("the spline file breaks off: " + std::to_string(report.announced) + " paths announced, " +
                      std::to_string(paths.size()) + " read whole");
    if (paths.size() == 0) return broken("no spline paths in the file");
    return Finding{Verdict::Ok, "spline paths, " + std::to_string(paths.size()) + " paths"};
}

// The production's end, by its script, for the music's length.
double productionEnd = 0.0;

Finding checkMusic(const std::string& path) {
    std::string why;
    std::FILE* file = platform::openFile(path, platform::OpenMode::Read, &why);
    if (!file) return broken(why);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    // Decoded to the end, as playback will: a stream that breaks off reads
    // short here.
    Mp3Stream stream(bytes.data(), bytes.size());
    if (!stream.start()) return broken("not a decodable MP3 stream");
    std::vector<int16_t> samples(size_t(8192) * Mp3Stream::kChannels);
    int64_t frames = 0;
    while ((got = stream.read(samples.data(), 8192)) > 0) frames += int64_t(got);
    if (frames == 0) return broken("the MP3 stream holds no sound");
    // The production's clock is the music: a shorter track ends in silence.
    const double seconds = double(frames) / Mp3Stream::kRate;
    const double production = productionEnd;
    char text[128];
    if (seconds < production) {
        std::snprintf(text, sizeof text, "MP3, %.1f s: shorter than the production (%.1f s)", seconds, production);
        return broken(text);
    }
    std::snprintf(text, sizeof text, "MP3, %.1f s", seconds);
    return Finding{Verdict::Ok, text};
}

Finding check(const std::string& path) {
    // Only a regular file is read: a FIFO or a device is refused at once.
    std::string why;
    std::FILE* probe = platform::openFile(path, platform::OpenMode::Read, &why);
    if (!probe) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return Finding{missing ? Verdict::Missing : Verdict::Broken, why};
    }
    std::fclose(probe);
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return checkJpeg(path);
    if (endsWith(path, ".3ds")) return checkScene(path);
    if (endsWith(path, ".spl")) return checkSpline(path);
    if (endsWith(path, ".mp3")) return checkMusic(path);
    return broken("no reader for this kind of file");
}

// The data folder to check, ending in '/': DIR/data/ when DIR holds one,
// else DIR itself when it is a data folder (named data, or holding one of
// the production's files in its place). Empty with the reason in error.
std::string dataFolder(const std::string& dir, std::string& error) {
    auto kindOf = [](const std::string& path) { return platform::fileStatus(path).kind; };
    std::string base = dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const platform::FileStatus status = platform::fileStatus(base);
    if (status.kind != platform::FileKind::Folder) {
        error = dir + ": " +
                (status.kind == platform::FileKind::Missing ? platform::openFailureText(status.error)
                                                            : std::string("not a folder"));
        return "";
    }
    if (kindOf(platform::joinPath(base, "data")) == platform::FileKind::Folder)
        return platform::joinPath(base, "data") + "/";
    const size_t slash = base.find_last_of('/');
    bool holdsFiles = base.substr(slash == std::string::npos ? 0 : slash + 1) == "data";
    for (const std::string& file : productionFiles(Script()))
        holdsFiles = holdsFiles || kindOf(platform::joinPath(base, inData(file))) != platform::FileKind::Missing;
    if (holdsFiles) return base == "/" ? base : base + "/";
    error = dir + ": holds no data/ folder and none of the production's files";
    return "";
}

Finding checkScript(const ScriptReading& reading, const std::string& path) {
    if (!reading.errors.empty() && reading.errors[0].kind == ScriptError::Kind::Unreadable) {
        Finding f = check(path);  // missing, or what stands in the way
        if (f.verdict == Verdict::Ok) f = broken(reading.errors[0].message);
        return f;
    }
    const size_t mistakes = size_t(reading.mistakes);
    char text[128];
    if (mistakes > 0) {
        std::snprintf(text, sizeof text, "script, %zu mistake%s:", mistakes, mistakes == 1 ? "" : "s");
        return broken(text);
    }
    std::snprintf(text, sizeof text, "script, %zu parts, %zu files", reading.script.parts.size(),
                  reading.script.files().size());
    return Finding{Verdict::Ok, text};
}

}  // namespace

int runCheck(const Operands& operands, const CommandLine& line) {
    if (operands.size() > 1) return line.usageError("check takes one DIR at most");
    std::string dir;
    if (!operands.empty()) {
        dir = operands.front();
    } else {
        // The player's choice; a data/ here that lacks only the music is still checked here.
        const Places places = findPlaces();
        dir = places.found ? (places.folder.empty() ? "." : places.folder) : ".";
        if (!places.found && platform::fileStatus("data").kind == platform::FileKind::Missing) {
            std::fprintf(stderr, "%s: %s\n", line.program(), places.problem.c_str());
            return 1;
        }
    }
    std::string error;
    const std::string data = dataFolder(dir, error);
    if (data.empty()) {
        std::fprintf(stderr, "%s: check: %s\n", line.program(), error.c_str());
        return 1;
    }

    // The script says which files there are; its own mistakes are listed
    // under its line (the files it names that are missing have lines of
    // their own).
    EffectRegistry registry;
    registerStandardEffects(registry);
    const ScriptReading script = readScriptIn(data, registry);
    productionEnd = double(script.script.end());
    std::vector<std::string> scriptLines;
    for (size_t i = 0; i < script.errors.size(); ++i)
        if (script.errors[i].kind == ScriptError::Kind::Script) scriptLines.push_back(script.errorText(i));
    if (script.moreErrors > 0) scriptLines.push_back(std::to_string(script.moreErrors) + " more mistakes left out");
    const std::vector<std::string> files = productionFiles(script.script);
    size_t width = 0;
    for (const std::string& file : files) width = std::max(width, file.size());

    std::printf("the production's files in %s:\n", data.c_str());
    int missing = 0, broken = 0;
    for (const std::string& file : files) {
        const std::string path = data + inData(file);
        Finding f = file == kScriptFile ? checkScript(script, path) : check(path);
        const char* word = f.verdict == Verdict::Ok ? "ok" : f.verdict == Verdict::Missing ? "MISSING" : "BROKEN";
        if (f.verdict == Verdict::Missing) ++missing;
        if (f.verdict == Verdict::Broken) ++broken;
        std::printf("  %-8s %-*s  %s\n", word, int(width), file.c_str(), f.detail.c_str());
        if (file == kScriptFile)
            for (const std::string& line : scriptLines) std::printf("           %s\n", line.c_str());
        std::fflush(stdout);
    }
    std::printf("%zu files: %zu ok, %d missing, %d broken\n", files.size(), files.size() - size_t(missing + broken),
                missing, broken);
    return missing + broken > 0 ? 1 : 0;
}
