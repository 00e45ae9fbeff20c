// bench/reload: the studio's memory over repeated saves of one file. The
// studio builds the production afresh from data/ whenever a file in it is
// saved (Timeline::rewind, then preload); what the old file made must go
// with it, or every save of a picture costs its texture again.
//
//   reload [SAVES]    from the folder that holds ./data; 100 saves each
//
// Each case runs in a child of its own on the offscreen driver at 800x600,
// in a scratch folder whose data/ links to ./data's files, except the one
// saved, which is the scratch folder's own (./data is never written): a
// 512 x 512 and a 2048 x 2048 picture in place of the champignon card's,
// each save a different colour, and the champignon world's 3DS scene, each
// save a byte longer or shorter. The figures: resident memory (VmRSS) after
// loading, after the first save, the highest after any save, after the
// last, and the growth per save (the slope of a straight line through the
// readings after every save).
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/production_run.h"
#include "demo/script.h"
#include "tests/support/asset_bytes.h"

namespace {

constexpr char kCard[] = "data/champi/champi1.jpg";
constexpr char kScene[] = "data/champi/champiworld.3ds";

struct Case {
    const char* name;
    const char* file;
    int size;  // the picture's side; 0 for the scene
};
const Case kCases[] = {
    {"picture 512x512", kCard, 512},
    {"picture 2048x2048", kCard, 2048},
    {"3DS scene", kScene, 0},
};

std::string sceneBytes;  // the production's scene, as read once

// The save'th version of the case's file.
bool save(const Case& c, int save) {
    if (c.size == 0) return test::writeBytes(c.file, sceneBytes + std::string(size_t(save % 2), '\0'));
    std::vector<uint8_t> rgb(size_t(c.size) * size_t(c.size) * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i % 3 == 0 ? save * 37 : i % 3 == 1 ? 255 - save : 90);
    return test::writeJpeg(c.file, c.size, c.size, rgb);
}

// A scratch folder whose data/ mirrors source's by links.
bool makeScratch(const std::string& scratch, const std::string& source) {
    if (mkdir(scratch.c_str(), 0700) != 0) return false;
    for (const std::string& named : productionFiles(bench::productionScript())) {
        const std::string file = named.substr(named.rfind("./", 0) == 0 ? 2 : 0);
        std::string folder = scratch;
        for (size_t at = 0; (at = file.find('/', at)) != std::string::npos; ++at) {
            folder = scratch + "/" + file.substr(0, at);
            mkdir(folder.c_str(), 0700);
        }
        if (symlink((source + "/" + file).c_str(), (scratch + "/" + file).c_str()) != 0) return false;
    }
    return true;
}

class Reloads final : public bench::Observer {
public:
    Reloads(const Case& c, int saves) : case_(c), saves_(saves) {}
    void demoMade(bench::BenchDemo& made) override { demo = &made; }
    bench::BenchDemo* demo = nullptr;

    bool frameDone(int64_t, float) override {
        if (done_ == 0) std::printf("loaded %ld\n", bench::statusKb("VmRSS:"));
        if (done_ == saves_) return true;
        if (!save(case_, ++done_)) {
            std::printf("cannot save %s\n", case_.file);
            return true;
        }
        // As the studio rebuilds the production after a save (the rewind
        // resets the production's state).
        demo->rewind();
        demo->preload();
        glFinish();
        std::printf("save %d %ld\n", done_, bench::statusKb("VmRSS:"));
        std::fflush(stdout);
        return false;
    }
    void finished(int64_t, float, int) override {}

private:
    const Case& case_;
    int saves_;
    int done_ = 0;
};

int runCase(const Case& c, int saves) {
    char folder[] = "/tmp/quillon-reload-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    char here[4096];
    if (!getcwd(here, sizeof here)) return 1;
    const std::string scratch = std::string(folder) + "/production";
    if (!makeScratch(scratch, here) || chdir(scratch.c_str()) != 0) return 1;
    std::FILE* scene = std::fopen(kScene, "rb");
    for (int ch; scene && (ch = std::fgetc(scene)) != EOF;) sceneBytes += char(ch);
    if (scene) std::fclose(scene);
    // The saved file is the scratch folder's own from the start.
    if (unlink(c.file) != 0 || !save(c, 0)) return 1;
    static const std::string removeScratch = std::string("rm -rf '") + folder + "'";
    std::atexit([] { (void)std::system(removeScratch.c_str()); });
    Reloads observer(c, saves);
    // Every frame at t = 0: the frames between saves cost next to nothing.
    return bench::runProduction(800, 600, std::vector<float>{0.0f}, observer);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) return runCase(kCases[std::atoi(argv[2])], std::atoi(argv[3]));
    if (!bench::haveData("reload")) return 1;
    const int saves = argc >= 2 ? std::atoi(argv[1]) : 100;
    if (saves < 1) {
        std::fprintf(stderr, "usage: reload [SAVES]\n");
        return 2;
    }
    std::printf("the studio's resident memory over %d saves of one file, each followed by a reload\n", saves);
    std::printf("%-20s %10s %12s %12s %12s %12s\n", "saved file", "loaded", "first save", "highest", "last save",
                "per save");
    for (size_t i = 0; i < std::size(kCases); ++i) {
        int status = 0;
        const std::string out = bench::runChild({"--case", std::to_string(i), std::to_string(saves)}, &status);
        long loaded = 0;
        std::vector<long> after;  // kB after each save
        for (size_t at = 0; at < out.size();) {
            size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
            int n = 0;
            long kb = 0;
            if (std::sscanf(line.c_str(), "loaded %ld", &kb) == 1) loaded = kb;
            if (std::sscanf(line.c_str(), "save %d %ld", &n, &kb) == 2) after.push_back(kb);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        if (after.size() != size_t(saves)) {
            std::printf("%-20s did not finish (status %d): %s\n", kCases[i].name, status, out.c_str());
            continue;
        }
        // The least-squares slope: the allocator's heaps rise and fall
        // from save to save, so two single readings would mislead.
        double n = double(after.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t k = 0; k < after.size(); ++k) {
            const double x = double(k), y = double(after[k]) / 1024.0;
            sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        const double slope = n > 1 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0.0;
        const long highest = *std::max_element(after.begin(), after.end());
        std::printf("%-20s %7.1f MB %9.1f MB %9.1f MB %9.1f MB %9.3f MB\n", kCases[i].name, double(loaded) / 1024.0,
                    double(after.front()) / 1024.0, double(highest) / 1024.0, double(after.back()) / 1024.0, slope);
        std::fflush(stdout);
    }
    return 0;
}
