// Hostile files against every asset reader: each is refused or read, with a
// reason that says why and a note that names the file, and without reading
// more than the header announces. The 4 GiB files are sparse (a hole, not
// data on the disk); a reader that took them whole would need 4 GiB here.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "demo/script.h"
#include "kernel/error.h"
#include "modules/Loader3DS/scene3ds.h"
#include "modules/image.h"
#include "modules/picture.h"
#include "modules/spline_path.h"
#include "platform/files.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/authored_script.h"
#include "tests/support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace test;

namespace {

constexpr off_t k4GiB = off_t(4) << 30;

// A file of `head` followed by zeros up to `size` bytes, as a hole.
void sparse(const std::string& path, const Bytes& head, off_t size) {
    ASSERT_TRUE(writeBytes(path, head));
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}

Bytes materials(int count) {
    Bytes editor;
    for (int i = 0; i < count; ++i) editor += chunk(0xAFFF, "");
    return chunk(0x4D4D, chunk(0x3D3D, editor));
}

Bytes bmpHeader(int32_t width, int32_t height) {
    Bytes b = "BM" + le32(0) + le32(0) + le32(54);
    b += le32(40) + le32(uint32_t(width)) + le32(uint32_t(height)) + le16(1) + le16(24) + le32(0);
    return b + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
}

enum class Reader { Scene, Jpeg, Bmp, Tga, SplineText, SplineBinary };

struct Outcome {
    bool read = false;
    std::string reason;  // the reader's own words
    std::string detail;  // what was read
};

Outcome run(Reader reader, const std::string& path) {
    Outcome o;
    clearFileFailure();
    switch (reader) {
        case Reader::Scene: {
            Scene3DS* scene = createScene3DS(path.c_str(), true, true, true);
            o.read = scene != nullptr;
            o.reason = scene3DSFailure();
            if (scene) o.detail = std::to_string(scene->materialCount()) + " materials";
            delete scene;
            break;
        }
        case Reader::Jpeg: {
            RgbPicture* picture = loadJpeg(path.c_str());
            o.read = picture != nullptr;
            o.reason = jpegFailure();
            if (picture) o.detail = std::to_string(picture->width) + "x" + std::to_string(picture->height);
            freePicture(picture);
            break;
        }
        case Reader::Bmp:
        case Reader::Tga: {
            FILE* stream = std::fopen(path.c_str(), "rb");
            Image image;
            ErrorCode code = reader == Reader::Bmp ? image.readBmp(stream) : image.readTga(stream);
            std::fclose(stream);
            o.read = code == Ok;
            const char* text = errorText(code);
            o.reason = text ? text : "";
            break;
        }
        case Reader::SplineText:
        case Reader::SplineBinary: {
            SplineReadReport report;
            SplinePathList list = reader == Reader::SplineText ? readSplinePathsText(path.c_str(), &report)
                                                               : readSplinePathsBinary(path.c_str(), &report);
            o.read = report.complete;
            for (const std::string& note : report.notes) o.reason += note + "\n";
            o.detail = std::to_string(list.size()) + " paths";
            break;
        }
    }
    return o;
}

struct Case {
    const char* file;
    Reader reader;
    std::function<void(const std::string&)> make;
    bool read;
    const char* says;  // in the reason (refused) or the detail (read)
};

}  // namespace

TEST(HostileInput, EveryReaderRefusesOrReadsWithAReason) {
    TempDir dir;
    const Case cases[] = {
        // The table grows geometrically and groups find materials by name.
        {"materials.3ds", Reader::Scene, [](auto& p) { writeBytes(p, materials(65535)); }, true, "65535 materials"},
        {"zeros.3ds", Reader::Scene, [](auto& p) { sparse(p, "", k4GiB); }, false, "not a 3DS file"},
        // A main chunk that claims the whole 4 GiB: its first child is all zeros.
        {"claims.3ds", Reader::Scene, [](auto& p) { sparse(p, le16(0x4D4D) + le32(0xFFFFFFFFu), k4GiB); }, false,
         "shorter than its header"},
        {"zeros.bmp", Reader::Bmp, [](auto& p) { sparse(p, "", k4GiB); }, false, "bmp : unsupported type"},
        {"claims.bmp", Reader::Bmp, [](auto& p) { writeBytes(p, bmpHeader(16000, 16000) + Bytes(64, '\0')); },
         false, "bmp : truncated file"},
        {"zeros.tga", Reader::Tga, [](auto& p) { sparse(p, "", k4GiB); }, false, "tga : unsupported type"},
        {"claims.tga", Reader::Tga, [](auto& p) { writeBytes(p, tga(10, 32, 65535, 65535, Bytes(64, '\0'))); },
         false, "tga : truncated file"},
        {"zeros.jpg", Reader::Jpeg, [](auto& p) { sparse(p, "", k4GiB); }, false, "Not a JPEG file"},
        {"scans.jpg", Reader::Jpeg, [](auto& p) { writeProgressiveJpeg(p, 64, 64, 694); }, false,
         "progressive scans"},
        {"fewer.jpg", Reader::Jpeg, [](auto& p) { writeProgressiveJpeg(p, 64, 64, kMaxJpegScans); }, true,
         "64x64"},
        // A few hundred bytes claiming 8192 x 8192: refused before the picture's memory is taken.
        {"claims.jpg", Reader::Jpeg, [](auto& p) { writeJpegClaiming(p, 8192, 8192, true); }, false,
         "needs at least 196608 bytes of coded data"},
        {"claimsbaseline.jpg", Reader::Jpeg, [](auto& p) { writeJpegClaiming(p, 4000, 3000, false); }, false,
         "needs at least"},
        {"flat.jpg", Reader::Jpeg, [](auto& p) { writeProgressiveJpeg(p, 2048, 2048, 1); }, true, "2048x2048"},
        {"zeros.spl", Reader::SplineText, [](auto& p) { sparse(p, "", k4GiB); }, false,
         "does not start with a path count"},
        {"zeros.bspl", Reader::SplineBinary, [](auto& p) { sparse(p, le32(0x7FFFFFFF), k4GiB); }, false,
         "more than 65536 paths"},
        {"claims.bspl", Reader::SplineBinary, [](auto& p) { writeBytes(p, le32(1) + le32(0x7FFFFFFF) + f32(1)); },
         false, "breaks off in path 0"},
        {"empty.spl", Reader::SplineText, [](auto& p) { writeBytes(p, "3 2 0 0 0 1 1 1 0 1 5 5 5"); }, true,
         "3 paths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        c.make(c.file);
        Outcome o = run(c.reader, c.file);
        EXPECT_EQ(o.read, c.read) << o.reason;
        if (c.read) {
            EXPECT_EQ(o.detail, c.says);
        } else {
            EXPECT_NE(o.reason.find(c.says), std::string::npos) << o.reason;
        }
        // The 3DS and JPEG readers note the file for the effect's report.
        if (!c.read && (c.reader == Reader::Scene || c.reader == Reader::Jpeg)) {
            ASSERT_NE(fileFailure(), nullptr);
            EXPECT_EQ(std::string(fileFailure()).rfind(std::string(c.file) + ": ", 0), 0u) << fileFailure();
        }
        std::remove(c.file);
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a reader leaked";
#endif
}

TEST(HostileInput, AnEmptySplinePathKeepsItsPlaceAndIsLogged) {
    TempDir dir;
    writeBytes("paths.spl", "3 2 0 0 0 1 1 1 0 2 5 5 5 6 6 6");
    clearLog();
    SplinePathList list = readSplinePathsText("paths.spl");
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1]->pointCount(), 0);
    Vector3 v{7, 7, 7};
    list[1]->evaluate(v, 0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    list[2]->evaluate(v, 0.0f);
    EXPECT_EQ(v.x, 5.0f);  // the third path is still the third
    ASSERT_NE(logText(), nullptr);
    EXPECT_EQ(std::string(logText()),
              "paths.spl: path 1 (of 3, counted from 0) announces 0 points: kept in its place as an empty path at "
              "the origin\r\n");
}

namespace {

// Things that are no file, as each reader may meet them where a file
// should be. A FIFO with no writer would hold a plain open for ever: a
// reader that waited on one would hang this test until CTest ends it.
struct NotAFile {
    const char* name;
    const char* says;
    std::function<bool(const std::string&)> make;
};

bool makeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);  // the socket file stays
    return ok;
}

const NotAFile kNotFiles[] = {
    {"fifo", "is a FIFO, not a file", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
    {"folder", "is a folder, not a file", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
    {"device", "is a device, not a file", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    {"socket", "is a socket, not a file", makeSocket},
};

std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

}  // namespace

TEST(HostileInput, WhatIsNoFileIsRefusedAtOnceByEveryReader) {
    TempDir dir;
    // Each reader gives its own words for the failure.
    const std::pair<const char*, std::function<std::string(const std::string&)>> readers[] = {
        {"jpg", [](auto& p) { return loadJpeg(p.c_str()) ? "read" : std::string(jpegFailure()); }},
        {"jpg",
         [](auto& p) {
             uint32_t texture = 0;
             return loadTexture(p.c_str(), &texture) == IoError ? std::string(fileFailure()) : "no IoError";
         }},
        {"bmp",
         [](auto& p) {
             Image image;
             return image.load(".", p.c_str()) == IoError ? std::string(logText()) : "no IoError";
         }},
        {"tga",
         [](auto& p) {
             Image image;
             return image.load(".", p.c_str()) == IoError ? std::string(logText()) : "no IoError";
         }},
        {"3ds", [](auto& p) { return createScene3DS(p.c_str(), false, true, false) ? "read" : scene3DSFailure(); }},
        {"spl",
         [](auto& p) {
             readSplinePathsText(p.c_str());
             return std::string(logText());
         }},
        {"bspl",
         [](auto& p) {
             readSplinePathsBinary(p.c_str());
             return std::string(logText());
         }},
        {"jpg", [](auto& p) { return output(buildDir() + "/quillon-assets info " + p + " 2>&1"); }},
        {"spl", [](auto& p) { return output(buildDir() + "/quillon-assets info " + p + " 2>&1"); }},
    };
    for (const NotAFile& kind : kNotFiles) {
        for (const auto& [extension, read] : readers) {
            const std::string path = std::string(kind.name) + "." + extension;
            SCOPED_TRACE(path);
            if (platform::fileStatus(path).kind == platform::FileKind::Missing) {
                ASSERT_TRUE(kind.make(path));
            }
            clearLog();
            clearFileFailure();
            const std::string said = read(path);
            EXPECT_NE(said.find(kind.says), std::string::npos) << said;
        }
    }
}

// quillon-assets check over a production whose every file is something
// else, each kind in turn: every one is named broken with what it is.
TEST(HostileInput, TheAssetCheckNamesWhatIsNoFile) {
    TempDir dir;
    // The script itself is whole: it names the rest.
    const std::vector<std::string> files = productionFiles(authoredScript());
    ASSERT_TRUE(platform::makeFolders("data"));
    ASSERT_TRUE(platform::replaceFile(std::string(kScriptFile).substr(2), authoredScriptText()));
    std::vector<std::string> expected;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i] == kScriptFile) continue;
        const NotAFile& kind = kNotFiles[i % std::size(kNotFiles)];
        const std::string path = files[i].substr(files[i].rfind("./", 0) == 0 ? 2 : 0);
        ASSERT_TRUE(platform::makeFolders(platform::parentFolder(path)));
        ASSERT_TRUE(kind.make(path)) << path;
        expected.push_back(files[i] + " " + kind.says);
    }
    const std::string said = output(buildDir() + "/quillon-assets check . 2>&1");
    for (const std::string& line : expected) {
        const std::string file = line.substr(0, line.find(' '));
        const std::string says = line.substr(line.find(' ') + 1);
        const size_t at = said.find(file + " ");
        ASSERT_NE(at, std::string::npos) << said;
        const std::string row = said.substr(at, said.find('\n', at) - at);
        EXPECT_NE(row.find(says), std::string::npos) << row;
        EXPECT_NE(said.rfind("BROKEN", at), std::string::npos) << row;
    }
}
