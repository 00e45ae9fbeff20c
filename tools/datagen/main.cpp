// quillon-datagen [--force] [--no-music | --music-seconds S] <data folder>
// quillon-datagen --list | --flashes | --end | --greetings
// quillon-datagen --icons <icon folder>
//
// Writes the production's assets into the data folder (normally ./data):
// pictures and text plates, the two 3DS scenes, the camera paths and the
// music. The music, by far the longest stage, runs on a second thread beside
// the others. --no-music leaves the music out, --music-seconds writes a
// shorter track; both are for quick checks. A file a maker changed since
// the generator wrote it is kept (tools/datagen/data_folder.h); --force
// writes every file. Exit status 0 when every file was written or kept.
//
// --list prints the production's files (the script's productionFiles, one
// a line, relative to the data folder), --flashes the start times of the
// parts that flash, where the music has its hits, and --end the time the
// production ends (its last part's start), which the music must reach: the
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
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "demo/script.h"
#include "tools/datagen/data_folder.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/icon.h"

namespace {

constexpr char kDataPrefix[] = "./data/";

constexpr char kUsage[] =
    "usage: quillon-datagen [--force] [--no-music | --music-seconds S] <data folder>\n"
    "       quillon-datagen --list | --flashes | --end | --greetings\n"
    "       quillon-datagen --icons <icon folder>\n";

constexpr char kHelp[] =
    "\n"
    "Writes every file of the production into the data folder (normally ./data):\n"
    "pictures and text plates, 3DS scenes, camera paths and the music. Two runs\n"
    "write the same bytes.\n"
    "\n"
    "A file that differs from what quillon-datagen last wrote there is a maker's\n"
    "edit: it is kept, and a line on stderr says so. What was written is recorded\n"
    "in <data folder>/.generated (`sha256sum -c .generated` inside the folder\n"
    "lists the files changed since).\n"
    "\n"
    "  --force            write every file, replacing the makers' edits too\n"
    "  --no-music         leave the music out\n"
    "  --music-seconds S  a music track only S seconds long\n"
    "  --list             print the production's files, relative to the folder\n"
    "  --flashes          print the times of the parts that flash\n"
    "  --end              print the time the production ends\n"
    "  --greetings        print each greetings plate's file, its part's start and\n"
    "                     end times and its names\n"
    "  --icons DIR        write the menu icon at every size into DIR instead\n"
    "  -h, --help         this text\n"
    "\n"
    "On a terminal a progress line counts the files. Exit status: 0 every file\n"
    "written or kept; 1 a file could not be written; 2 a usage error.\n";

// The production's files relative to the data folder.
std::vector<std::string> dataFiles() {
    std::vector<std::string> files;
    for (const std::string& file : productionFiles())
        if (file.rfind(kDataPrefix, 0) == 0) files.push_back(file.substr(std::strlen(kDataPrefix)));
    return files;
}

// When the part whose steps name a file starts, and when its layers end
// (its end part's start); zero when no part names it.
struct Span {
    double from = 0.0, to = 0.0;
};

Span partShowing(const std::string& file) {
    for (const ScriptPart& part : scriptParts())
        for (const ScriptStep& step : part.steps)
            if (step.kind == ScriptStep::Kind::Effect && step.parameters &&
                std::strstr(step.parameters, (kDataPrefix + file).c_str()))
                return {scriptPartTime(part.part), scriptPartTime(part.endPart)};
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace datagen;
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const std::string& file : dataFiles()) std::printf("%s\n", file.c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--flashes") == 0) {
        for (int32_t part : flashingParts()) std::printf("%g\n", double(scriptPartTime(part)));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--end") == 0) {
        std::printf("%g\n", double(scriptPartTable().back().time));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--greetings") == 0) {
        for (const GreetingsPlate& plate : greetingsPlates()) {
            Span shown = partShowing(plate.file);
            std::printf("%s %g %g %s %s %s\n", plate.file, shown.from, shown.to, plate.names[0], plate.names[1],
                        plate.names[2]);
        }
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s%s", kUsage, kHelp);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0 && argv[2][0] != '\0')
        return generateIcons(argv[2]) ? 0 : 1;
    bool music = true, force = false;
    const double production = trackSeconds();
    double seconds = production;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-music") == 0) {
            music = false;
        } else if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else if (std::strcmp(argv[i], "--music-seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
            if (!(seconds > 0.0 && seconds <= production)) {
                std::fprintf(stderr, "datagen: --music-seconds wants 0 < S <= %.1f\n", production);
                return 2;
            }
        } else if (argv[i][0] != '-' && dir.empty()) {
            dir = argv[i];
        } else {
            dir.clear();
            break;
        }
    }
    if (dir.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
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
    bool picturesOk = generatePictures(dir);
    bool scenesOk = generateScenes(dir);
    while (!musicDone) {
        folder.waitingFor(kMusicFile + std::strlen(kDataPrefix));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (musicThread.joinable()) musicThread.join();
    writeThrough(nullptr);
    bool recordOk = folder.finish();
    return picturesOk && scenesOk && musicOk && recordOk ? 0 : 1;
}
