// platform/files.h: only regular files open, nothing blocks on an open, and
// a whole-file write is all or nothing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {

// Binary mode writes the text byte for byte; the path is relative to the working folder.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A bound socket in the working folder, closed at the end of the test.
struct SocketFile {
    // Binding a Unix-domain socket creates a socket file named name; snprintf truncates the name
    // to fit sun_path. bound is false if either socket or bind fails.
    explicit SocketFile(const char* name) {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
        bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Closes the descriptor only if socket succeeded.
    ~SocketFile() {
        if (fd >= 0) close(fd);
    }
    int fd = -1;
    bool bound = false;
};

// One entry of each kind sits in the working folder. Opening the FIFO for reading would normally
// wait for a writer, so this test finishing shows openFile does not block on it.
TEST(Files, OnlyRegularFilesOpenAndEveryOtherKindIsNamed) {
    test::TempDir dir;
    writeText("plain", "abc");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ASSERT_EQ(mkdir("folder", 0700), 0);
    SocketFile socketFile("socket");
    ASSERT_TRUE(socketFile.bound);

    struct Case {
        const char* path;
        platform::OpenMode mode;
        const char* why;  // null: opens
        platform::FileKind kind;
    };
    const Case cases[] = {
        {"plain", platform::OpenMode::Read, nullptr, platform::FileKind::Regular},
        {"plain", platform::OpenMode::Append, nullptr, platform::FileKind::Regular},
        {"missing", platform::OpenMode::Read, "no such file", platform::FileKind::Missing},
        {"fifo", platform::OpenMode::Read, "is a FIFO, not a file", platform::FileKind::Fifo},
        {"fifo", platform::OpenMode::Append, "is a FIFO, not a file", platform::FileKind::Fifo},
        {"folder", platform::OpenMode::Read, "is a folder, not a file", platform::FileKind::Folder},
        {"folder", platform::OpenMode::Append, "is a folder, not a file", platform::FileKind::Folder},
        {"/dev/zero", platform::OpenMode::Read, "is a device, not a file", platform::FileKind::Device},
        {"socket", platform::OpenMode::Read, "is a socket, not a file", platform::FileKind::Socket},
    };
    // The kind is checked for every path, regular ones included; a failed open must return null,
    // give the matching reason and leave errno nonzero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        std::FILE* file = platform::openFile(c.path, c.mode, &why);
        EXPECT_EQ(platform::fileStatus(c.path).kind, c.kind);
        if (!c.why) {
            ASSERT_NE(file, nullptr) << why;
            std::fclose(file);
            continue;
        }
        EXPECT_EQ(file, nullptr);
        // Closes a file that opened against expectations, so the failure does not leak it.
        if (file) std::fclose(file);
        EXPECT_EQ(why, c.why);
        EXPECT_NE(errno, 0);
    }
}

// A 10-byte file fits a limit of 10 exactly; with a limit of 9 the read fails, empties contents
// and states the limit in its reason.
TEST(Files, ReadFileKeepsToItsLimit) {
    test::TempDir dir;
    writeText("small", "0123456789");
    std::string contents, why;
    EXPECT_TRUE(platform::readFile("small", contents, 10, &why));
    EXPECT_EQ(contents, "0123456789");
    EXPECT_FALSE(platform::readFile("small", contents, 9, &why));
    EXPECT_EQ(contents, "");
    EXPECT_EQ(why, "is more than 9 bytes");
}

TEST(Files, ReplaceFileIsWholeOrNothing) {
    test::TempDir dir;
    writeText("settings", "old");
    std::string why;
    ASSERT_TRUE(platform::replaceFile("settings", "new", &why)) << why;
    EXPECT_EQ(test::readFile("settings"), "new");
    // One entry means only settings is there; any temporary used for the write is gone.
    EXPECT_EQ(platform::listFolder(".").size(), 1u);  // no temporary left behind

    // A target that cannot be replaced stays as it was, and so does the folder.
    ASSERT_EQ(mkdir("taken", 0700), 0);
    // A folder cannot be replaced: it stays a folder, and the two entries, settings and taken,
    // show that no temporary was left.
    EXPECT_FALSE(platform::replaceFile("taken", "x", &why));
    EXPECT_EQ(platform::fileStatus("taken").kind, platform::FileKind::Folder);
    EXPECT_EQ(platform::listFolder(".").size(), 2u);
}

TEST(Files, PathArithmetic) {
    // A trailing slash on the first part is not doubled, and an empty first part gives the second
    // unchanged.
    EXPECT_EQ(platform::joinPath("a", "b"), "a/b");
    EXPECT_EQ(platform::joinPath("a/", "b"), "a/b");
    EXPECT_EQ(platform::joinPath("", "b"), "b");
    // The parent of a top-level entry is the root, and a name without a slash has an empty parent.
    EXPECT_EQ(platform::parentFolder("/usr/bin/quillon"), "/usr/bin");
    EXPECT_EQ(platform::parentFolder("/x"), "/");
    EXPECT_EQ(platform::parentFolder("x"), "");
    EXPECT_TRUE(platform::isAbsolutePath("/x"));
    EXPECT_FALSE(platform::isAbsolutePath("x"));
}

}  // namespace
