// quillon-datagen [--no-music | --music-seconds S] <data folder>
// quillon-datagen --list | --flashes | --end
// quillon-datagen --icons <icon folder>
//
// Writes the production's assets into the data folder (normally ./data):
// pictures and text plates, the two 3DS scenes, the camera paths and the
// music. The music, by far the longest stage, runs on a second thread beside
// the others. --no-music leaves the music out, --music-seconds writes a
// shorter track; both are for quick checks. Exit status 0 when every file
// was written.
//
// --list prints the production's files (the script's productionFiles, one
// a line, relative to the data folder), --flashes the start times of the
// parts that flash, where the music has its hits, and --end the time the
// production ends (its last part's start), which the music must reach: the
// Makefile and the tests ask the script through these instead of keeping
// copies.
//
// --icons writes the program's menu icon instead, at every size, in the
// icon theme's folder layout (<n>x<n>/apps/quillon.png).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "demo/script.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/icon.h"

namespace {

constexpr char kDataPrefix[] = "./data/";

// The production's files relative to the data folder.
std::vector<std::string> dataFiles() {
    std::vector<std::string> files;
    for (const std::string& file : productionFiles())
        if (file.rfind(kDataPrefix, 0) == 0) files.push_back(file.substr(std::strlen(kDataPrefix)));
    return files;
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
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0 && argv[2][0] != '\0')
        return generateIcons(argv[2]) ? 0 : 1;
    bool music = true;
    const double production = trackSeconds();
    double seconds = production;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-music") == 0) {
            music = false;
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
        std::fprintf(stderr,
                     "usage: quillon-datagen [--no-music | --music-seconds S] <data folder>\n"
                     "       quillon-datagen --list | --flashes | --end\n"
                     "       quillon-datagen --icons <icon folder>\n");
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

    bool musicOk = true;
    std::thread musicThread;
    if (music) musicThread = std::thread([&] { musicOk = generateMusic(dir, seconds); });
    bool picturesOk = generatePictures(dir);
    bool scenesOk = generateScenes(dir);
    if (musicThread.joinable()) musicThread.join();
    return picturesOk && scenesOk && musicOk ? 0 : 1;
}
