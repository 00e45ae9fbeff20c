// The production's tools against broken files, without a screen. Each row
// of the table spoils one of the production's files its own way (a scene
// used twice among them); quillon-assets check names each with its reason,
// and the studio and the capture say each once on stderr and in log.txt,
// show no box and play on without the effects that needed it.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/asset_bytes.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A 16 x 16 CMYK JPEG, which decodes to no RGB picture.
test::Bytes cmykJpeg() {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16 * 4, 40);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    test::Bytes bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

struct Spoilt {
    const char* file;    // as the script names it
    const char* how;
    test::Bytes bytes;   // the file's new content
    bool remove;         // no file at all
    const char* reason;  // what every report says of it
};

std::vector<Spoilt> spoilt() {
    const test::Bytes plate = test::readFile(test::sourceDir() + "/data/text/velmora.jpg");
    return {
        {"./data/text/logo.jpg", "empty", "", false, "Empty input file"},
        {"./data/text/velmora.jpg", "cut short", plate.substr(0, 2000), false, "Premature end of JPEG file"},
        {"./data/text/presents.jpg", "CMYK", cmykJpeg(), false, "Unsupported color conversion request"},
        {"./data/text/demo.jpg", "garbage", "this is no picture", false, "Not a JPEG file"},
        {"./data/text/enjoy.jpg", "missing", "", true, "no such file"},
        {"./data/etoile-donuts/etoile-donuts.3ds", "garbage, used twice", "no scene", false, "not a 3DS file"},
    };
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A folder of links to the production's files, the table's rows spoilt.
class BrokenAssets : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = fs::path(test::sourceDir()) / "data";
        if (!fs::exists(data / "qv3.mp3")) GTEST_SKIP() << "no ./data/ (make data makes it)";
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            const fs::path to = fs::path(dir.path()) / "data" / fs::relative(entry.path(), data);
            if (entry.is_directory()) fs::create_directories(to);
            else fs::create_symlink(entry.path(), to);
        }
        for (const Spoilt& s : rows) {
            fs::remove(s.file);
            if (!s.remove) {
                ASSERT_TRUE(test::writeBytes(s.file, s.bytes)) << s.file;
            }
        }
    }

    // Each row said once in text, by "<prefix><file>: ...<reason>".
    void expectEachOnce(const std::string& text, const std::string& prefix, const char* where) {
        for (const Spoilt& s : rows) {
            SCOPED_TRACE(std::string(s.how) + " in " + where);
            const std::string line = prefix + s.file + ": ";
            EXPECT_EQ(count(text, line), 1u) << text;
            const size_t at = text.find(line);
            if (at != std::string::npos) {
                EXPECT_NE(text.substr(at, text.find('\n', at) - at).find(s.reason), std::string::npos) << text;
            }
        }
        EXPECT_EQ(text.find("FX Suxx"), std::string::npos) << text;
    }

    test::TempDir dir;
    const std::vector<Spoilt> rows = spoilt();
};

}  // namespace

TEST_F(BrokenAssets, CheckNamesEachWithItsReason) {
    EXPECT_EQ(test::waitProgram(test::startProgram("quillon-assets", {"check"}, "out.txt", "out.txt")), 1);
    const std::string out = test::readFile("out.txt");
    for (const Spoilt& s : rows) {
        SCOPED_TRACE(s.how);
        const size_t at = out.find(std::string(" ") + s.file + " ");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string line = out.substr(out.rfind('\n', at) + 1, out.find('\n', at) - out.rfind('\n', at) - 1);
        EXPECT_NE(line.find(s.remove ? "MISSING" : "BROKEN"), std::string::npos) << line;
        EXPECT_NE(line.find(s.reason), std::string::npos) << line;
    }
}

TEST_F(BrokenAssets, TheCaptureSaysEachOnceAndRendersOn) {
    const int pid = test::startProgram("quillon-capture", {"--at", "60", "--size", "64x48", "-o", "f.png"}, "out.txt",
                                       "out.txt");
    EXPECT_EQ(test::waitProgram(pid), 0);
    EXPECT_TRUE(fs::exists("f.png"));
    expectEachOnce(test::readFile("out.txt"), "quillon-capture: ", "stderr");
    expectEachOnce(test::readFile("log.txt"), "", "log.txt");
}

TEST_F(BrokenAssets, TheStudioSaysEachOnceAndPlaysOn) {
    const int pid = test::startProgram("quillon-studio", {"--size", "64x48"}, "out.txt", "out.txt");
    // Loading done: every row is in the log, and the studio still plays.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    auto allLogged = [&] {
        const std::string log = test::readFile("log.txt");
        for (const Spoilt& s : rows)
            if (log.find(std::string(s.file) + ": ") == std::string::npos) return false;
        return true;
    };
    while (!allLogged() && waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the studio stopped: " << test::readFile("out.txt");
    kill(pid, SIGTERM);
    EXPECT_EQ(test::waitProgram(pid), 0);
    expectEachOnce(test::readFile("out.txt"), "quillon-studio: ", "stderr");
    expectEachOnce(test::readFile("log.txt"), "", "log.txt");
}
