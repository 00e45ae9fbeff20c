// The production in a child process: data links, the window, the hashes.
#include "tests/support/production_child.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/opengl.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace test {

// Mirrors the checkout's data tree under ./data in the current directory. Directories are created,
// and each file becomes a symlink to its source unless its path relative to data, with forward
// slashes, is in leaveOut, so a test can run with that file missing.
void linkData(const std::set<std::string>& leaveOut) {
    const fs::path source = fs::path(sourceDir()) / "data";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        const fs::path target = fs::path("data") / relative;
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (!leaveOut.count(relative.generic_string())) {
            fs::create_directories(target.parent_path());
            fs::create_symlink(entry.path(), target);
        }
    }
}

void playWindowed(Demo& demo, GlDriver& driver, int32_t width, int32_t height) {
    // Status 3 remains when runWith itself fails.
    int status = 3;
    {
        Os os;
        driver.width = width;
        driver.height = height;
        driver.colorBits = 32;
        driver.fullscreen = false;
        if (os.runWith(demo, driver) == Ok) status = os.exitStatus;
        else std::printf("run returned an error\n");
    }
    // stdout is flushed by hand because _Exit does not flush it, and the parent reads this output.
    std::fflush(stdout);
    std::_Exit(status);
}

bool HashingDriver::endFrame() {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // 64-bit FNV-1a over the red, green and blue of every pixel, alpha skipped. It runs before
    // GlDriver::endFrame, so it hashes the frame just drawn.
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) hash = (hash ^ rgba[i + k]) * 1099511628211ull;
    std::printf("frame %016llx\n", static_cast<unsigned long long>(hash));
    return GlDriver::endFrame();
}

float ListedClockDemo::clockSeconds() {
    // Running out of listed readings ends the child with status 4.
    if (next_ >= readings_.size()) {
        std::printf("clock ran past the end\n");
        std::fflush(stdout);
        std::_Exit(4);
    }
    return readings_[next_++];
}

void ListedClockDemo::onFrame(float t, float partTime, int32_t part) {
    // The increment happens only in the last part, so only its first pass is dropped.
    if (part == script().lastPart() && ++lastPartPasses_ == 1) return;
    Demo::onFrame(t, partTime, part);
}

void ListedClockDemo::shutdown() {
    std::printf("skipped %lld redrawn %lld\n", static_cast<long long>(hiddenPassesSkipped),
                static_cast<long long>(hiddenPassesRedrawn));
    Demo::shutdown();
}

// Plays the demo in a child process at 200x150, expects status 0, and keeps only the "frame " and
// "skipped " lines, in order.
std::vector<std::string> presentedFrames(const std::function<std::unique_ptr<Demo>()>& makeDemo) {
    ChildResult child = runChild([&] {
        std::unique_ptr<Demo> demo = makeDemo();
        HashingDriver driver;
        playWindowed(*demo, driver, 200, 150);
    });
    EXPECT_TRUE(child.exited && child.status == 0) << child.output;
    std::vector<std::string> lines;
    std::istringstream in(child.output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("frame ", 0) == 0 || line.rfind("skipped ", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace test
