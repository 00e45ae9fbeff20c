// quillon-datagen [--force] [--no-music | --music-seconds S] <data folder>
// quillon-datagen --list | --flashes | --end | --greetings
// quillon-datagen --icons <icon folder>
//
// Writes the production's assets into the data folder (normally ./data):
// the script (the authored demo/script.txt, compiled in), pictures and text
// plates, the two 3DS scenes, the camera paths and the music. The music, by
// far the longest stage, runs on a second thread beside the others. --no-music leaves the music out, --music-seconds writes a
// shorter track; both are for quick checks. A file a maker changed since
// the generator wrote it is kept (tools/datagen/data_folder.h); --force
// writes every file. Exit status 0 when every file was written or kept.
//
// --list prints the production's files (productionFiles of the authored
// script, one a line, relative to the data folder), --flashes the start
// times of the parts that flash, where the music has its hits, and --end the
// time the production ends (its last part's start), which the music must reach: the
// Makefile and the tests ask the script through these instead of keeping
// copies. --greetings prints each greetings plate's file, the times its
// part starts and ends, and its names, one plate a line, for the tests that
// read them back.
//
// --icons writes the program's menu icon instead, at every size, in the
// icon theme's folder layout (<n>x<n>/apps/quillon.png).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "kernel/command_line.h"
#include "tools/datagen/authored_script.h"
#include "tools/datagen/data_folder.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/icon.h"

namespace {

constexpr char kDataPrefix[] = "./data/";

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: quillon-datagen [--force] [--no-music | --music-seconds S] DIR\n"
                 "       quillon-datagen --list | --flashes | --end | --greetings\n"
                 "       quillon-datagen --icons DIR\n"
                 "\n"
                 "Writes every file of the production into DIR (normally ./data): the script,\n"
                 "pictures and title plates, the 3DS scenes, the camera paths and the music.\n"
                 "Two runs write the same bytes.\n"
                 "\n"
                 "A file that differs from what quillon-datagen last wrote there is a maker's\n"
                 "edit: it is kept, and a line on stderr says so. What was written is recorded\n"
                 "in DIR/.generated (`sha256sum -c .generated` inside the folder lists the\n"
                 "files changed since).\n"
                 "\n"
                 "  --force             write every file, replacing the makers' edits too\n"
                 "  --no-music          leave the music out\n"
                 "  --music-seconds S   a music track only S seconds long\n"
                 "  --list              the production's files, one a line, relative to DIR\n"
                 "  --flashes           the start times of the parts that flash\n"
                 "  --end               the time the production ends\n"
                 "  --greetings         each greetings plate's file, its part's start and end\n"
                 "                      times and its names\n"
                 "  --icons DIR         the menu icon at every size, as DIR/NxN/apps/quillon.png\n"
                 "  -h, --help          this text\n"
                 "      --version       the version\n"
                 "\n"
                 "On a terminal a progress line counts the files. Exit status: 0 every file\n"
                 "written or kept; 1 a file could not be written; 2 a usage error.\n");
}

const KnownOption kOptions[] = {
    {"--list", nullptr, false},     {"--flashes", nullptr, false},       {"--end", nullptr, false},
    {"--greetings", nullptr, false}, {"--icons", nullptr, true},         {"--force", nullptr, false},
    {"--no-music", nullptr, false},  {"--music-seconds", nullptr, true},
};

// The production's files relative to the data folder.
std::vector<std::string> dataFiles() {
    std::vector<std::string> files;
    for (const std::string& file : productionFiles(datagen::authoredScript()))
        if (file.rfind(kDataPrefix, 0) == 0) files.push_back(file.substr(std::strlen(kDataPrefix)));
    return files;
}

// When the part whose steps name a file starts, and when its layers end
// (its end part's start); zero when no part names it.
struct Span {
    double from = 0.0, to = 0.0;
};

Span partShowing(const std::string& file) {
    const Script& script = datagen::authoredScript();
    for (const ScriptPart& part : script.parts)
        for (const ScriptStep& step : part.steps)
            if (step.kind == ScriptStep::Kind::Effect && !step.hasRect &&
                step.parameters.find(kDataPrefix + file) != std::string::npos)
                return {script.partTime(part.part), script.partTime(part.endPart)};
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace datagen;
    CommandLine line("quillon-datagen", kOptions, printUsage);
    if (std::optional<int> end = line.read(argc, argv)) return *end;
    const std::vector<Argument>& arguments = line.arguments();
    // The questions and the icons are whole commands of their own.
    for (const Argument& a : arguments) {
        const bool question = a.name == "--list" || a.name == "--flashes" || a.name == "--end" ||
                              a.name == "--greetings" || a.name == "--icons";
        if (question && arguments.size() > 1) return line.usageError(a.name + " goes alone");
        if (a.name == "--list") {
            for (const std::string& file : dataFiles()) std::printf("%s\n", file.c_str());
            return 0;
        }
        if (a.name == "--flashes") {
            const Script& script = authoredScript();
            for (int32_t part : script.flashingParts()) std::printf("%g\n", double(script.partTime(part)));
            return 0;
        }
        if (a.name == "--end") {
            std::printf("%g\n", double(authoredScript().end()));
            return 0;
        }
        if (a.name == "--greetings") {
            for (const GreetingsPlate& plate : greetingsPlates()) {
                Span shown = partShowing(plate.file);
                std::printf("%s %g %g %s %s %s\n", plate.file, shown.from, shown.to, plate.names[0],
                            plate.names[1], plate.names[2]);
            }
            return 0;
        }
        if (a.name == "--icons") {
            if (a.value.empty()) return line.usageError("--icons needs a folder");
            return generateIcons(a.value) ? 0 : 1;
        }
    }
    bool music = true, force = false;
    const double production = trackSeconds();
    double seconds = production;
    std::string dir;
    for (const Argument& a : arguments) {
        if (a.name == "--no-music") {
            music = false;
        } else if (a.name == "--force") {
            force = true;
        } else if (a.name == "--music-seconds") {
            seconds = numberValue(a.value).value_or(0.0);
            if (!(seconds > 0.0 && seconds <= production)) {
                char text[96];
                std::snprintf(text, sizeof text, "--music-seconds wants 0 < S <= %.1f, not '%s'", production,
                              a.value.c_str());
                return line.usageError(text);
            }
        } else if (dir.empty() && a.isOperand() && !a.value.empty()) {
            dir = a.value;
        } else {
            return line.usageError("one DIR at most, not also '" + a.value + "'");
        }
    }
    if (dir.empty()) return line.usageError("no DIR: give the data folder to write (normally data)");
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // The folders the production's files sit in, parents first.
    std::set<std::string> folders;
    for (const std::string& file : dataFiles())
        for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
            folders.insert(file.substr(0, slash));
    bool ok = makeDirectory(dir);
    for (const std::string& sub : folders) ok = ok && makeDirectory(dir + "/" + sub);
    if (!ok) return 1;

    size_t files = dataFiles().size() - (music ? 0 : 1);
    DataFolder folder(dir, force, isatty(STDOUT_FILENO) != 0, files);
    writeThrough(&folder);
    bool musicOk = true;
    std::atomic<bool> musicDone{!music};
    std::thread musicThread;
    if (music)
        musicThread = std::thread([&] {
            musicOk = generateMusic(dir, seconds);
            musicDone = true;
        });
    const std::string_view script = authoredScriptText();
    bool scriptOk = writeBytes(dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
    bool picturesOk = generatePictures(dir);
    bool scenesOk = generateScenes(dir);
    while (!musicDone) {
        folder.waitingFor(kMusicFile + std::strlen(kDataPrefix));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (musicThread.joinable()) musicThread.join();
    writeThrough(nullptr);
    bool recordOk = folder.finish();
    return scriptOk && picturesOk && scenesOk && musicOk && recordOk ? 0 : 1;
}
