// The settings file: seeding, round trips, damaged files and interrupted writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/os.h"
#include "tests/support/test_support.h"

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
    std::string file() const { return dir.path() + "/Velmora/Quillon.conf"; }
    void putFile(const std::string& text) {
        std::filesystem::create_directories(dir.path() + "/Velmora");
        std::ofstream(file(), std::ios::binary) << text;
    }

    test::TempDir dir;
    Os os;
};

TEST_F(Settings, FirstReadOfAMissingFileSeedsOnlyThatValue) {
    EXPECT_EQ(os.readSetting("driver_sel", 0), 0);
    EXPECT_EQ(test::readFile(file()), "# Velmora Quillon settings\ndriver_sel=0\nend\n");
    EXPECT_EQ(os.readSetting("mode", 4), 4);  // found the file: nothing stored
    EXPECT_EQ(test::readFile(file()), "# Velmora Quillon settings\ndriver_sel=0\nend\n");
}

TEST_F(Settings, ValuesComeBackExactly) {
    const int32_t values[] = {0, -1, 15, INT32_MIN, INT32_MAX};
    for (int32_t v : values) {
        os.writeSetting("mode", v);
        os.writeSetting("zbuffer_bits", v / 2);
        EXPECT_EQ(os.readSetting("mode", 7), v);
        EXPECT_EQ(os.readSetting("zbuffer_bits", 7), v / 2);
    }
    EXPECT_EQ(os.readSetting("texture_bits", 32), 32);
}

// Hand edits: every line that reads keeps its value, whatever else the file
// holds; only a file with nothing readable in it is moved aside on a write.
TEST_F(Settings, HandEditedFilesKeepEveryValueThatReads) {
    struct Case {
        const char* text;
        int32_t mode, fullscreen;  // as read, with defaults 9 and 1
        bool movedAside;
    } cases[] = {
        {"# Velmora Quillon settings\nmode=3\n", 3, 1, false},               // no end line
        {"# Velmora Quillon settings\nmode=3\nen", 3, 1, false},             // cut off inside it
        {"mode=3\nend\ngarbage=1\nfullscreen=0\n", 3, 0, false},            // typed after the end
        {"mode=3\nthis line has no equals sign\nfullscreen=0\nend\n", 3, 0, false},
        {"mode=3\r\nfullscreen = 0 \r\nend\r\n", 3, 0, false},             // Windows line ends, blanks
        {"mode=12abc\nfullscreen=0\nend\n", 9, 0, false},                    // a bad value falls back alone
        {"mode=4294967296\nfullscreen=\nend\n", 9, 1, false},                // out of range, empty
        {"mode=1\nmode=5\nend\n", 5, 1, false},                              // the later line wins
        {"unknown_key=7\nmode=2\nend\n", 2, 1, false},
        {"", 9, 1, false},
        {"\x7f" "ELF\x01\x02\x03 binary junk", 9, 1, true},                 // nothing reads
        {"\x01\x02=\x03\n\xff\xfe\n", 9, 1, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file() + ".bad");
        putFile(c.text);
        EXPECT_EQ(os.readSetting("mode", 9), c.mode) << c.text;
        EXPECT_EQ(os.readSetting("fullscreen", 1), c.fullscreen) << c.text;
        EXPECT_EQ(test::readFile(file()), c.text) << "a read changed the file";
        os.writeSetting("zbuffer_bits", 24);
        EXPECT_EQ(std::filesystem::exists(file() + ".bad"), c.movedAside) << c.text;
        if (c.movedAside) {
            EXPECT_EQ(test::readFile(file() + ".bad"), c.text);
        }
        EXPECT_EQ(os.readSetting("zbuffer_bits", 16), 24) << c.text;
        EXPECT_EQ(os.readSetting("mode", 9), c.mode) << "the write kept the others: " << c.text;
        EXPECT_EQ(os.readSetting("fullscreen", 1), c.fullscreen) << c.text;
        std::string written = test::readFile(file());
        EXPECT_EQ(written.substr(written.size() - 4), "end\n") << written;
    }
}

TEST_F(Settings, WithoutAnAbsoluteXdgFolderTheHomeConfigIsUsed) {
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", dir.path().c_str(), 1);
    os.writeSetting("mode", 5);
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(test::readFile(dir.path() + "/.config/Velmora/Quillon.conf"),
              "# Velmora Quillon settings\nmode=5\nend\n");
}

TEST_F(Settings, AWriteKilledAnywhereLeavesTheOldOrTheNewFileWhole) {
    os.writeSetting("mode", 0);
    for (int round = 0; round < 5; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            Os writer;
            for (int32_t i = 1;; ++i) {
                writer.writeSetting("mode", i);
                writer.writeSetting("zbuffer_bits", i);
                if (i == 3) (void)!write(ready[1], "r", 1);
            }
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        usleep(useconds_t(1000 * (round + 1)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(ready[0]);

        std::string text = test::readFile(file());
        ASSERT_GE(text.size(), 4u);
        EXPECT_EQ(text.substr(text.size() - 4), "end\n") << text;
        EXPECT_GE(os.readSetting("mode", -5), 3) << text;
    }
}

TEST_F(Settings, RegistryStringsKeepOpenOrCreateRules) {
    char buffer[16] = "youpi";
    os.readRegistryString(SettingsRoot::Classes, "http\\shell\\open\\command", nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "youpi");
    std::string key = dir.path() + "/Velmora/Classes/http/shell/open/command.conf";
    EXPECT_EQ(test::readFile(key), "# Velmora Quillon settings\nend\n");  // created, empty

    std::ofstream(key) << "@=browser %1\nlong=0123456789abcdefghij\nend\n";
    os.readRegistryString(SettingsRoot::Classes, "http\\shell\\open\\command", nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "browser %1");
    os.readRegistryString(SettingsRoot::Classes, "http\\shell\\open\\command", "long", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "browser %1");  // does not fit: unchanged

    for (const char* path : {"..\\escape", "a\\\\b", "a/b", ""}) {
        os.readRegistryString(SettingsRoot::Classes, path, nullptr, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "browser %1") << path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Velmora/escape.conf"));
}

}  // namespace
