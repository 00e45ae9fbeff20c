// The settings file: seeding, round trips, damaged files, interrupted
// writes, what is no file, large files, left-over temporary files and two
// writers at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/os.h"
#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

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
        std::filesystem::remove("log.txt");
        putFile(c.text);
        EXPECT_EQ(os.readSetting("mode", 9), c.mode) << c.text;
        EXPECT_EQ(os.readSetting("fullscreen", 1), c.fullscreen) << c.text;
        EXPECT_EQ(test::readFile(file()), c.text) << "a read changed the file";
        os.writeSetting("zbuffer_bits", 24);
        EXPECT_EQ(std::filesystem::exists(file() + ".bad"), c.movedAside) << c.text;
        if (c.movedAside) {
            EXPECT_EQ(test::readFile(file() + ".bad"), c.text);
        }
        // Setting a file aside is said in the log; a file that reads is not mentioned.
        EXPECT_EQ(test::readFile("log.txt"),
                  c.movedAside ? "settings> " + file() + ": nothing in it read as settings; moved aside to " + file() +
                                     ".bad\r\n"
                               : "")
            << c.text;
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

// Whatever stands where the settings file should be, reads answer at once
// with the defaults and say what is there once, and the write that follows
// leaves it alone and says it stored nothing.
TEST_F(Settings, WhatIsNoFileIsRefusedAtOnceAndSaidOnce) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        platform::FileKind kind;
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, platform::FileKind::Fifo},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         platform::FileKind::Folder},
        {"a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         platform::FileKind::Device},
        {"a socket",
         [](const std::string& path) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::strcpy(address.sun_path, path.c_str());
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(fd);
         },
         platform::FileKind::Socket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path() + "/Velmora");
        std::filesystem::create_directories(dir.path() + "/Velmora");
        std::filesystem::remove("log.txt");
        c.make(file());
        test::ChildResult r = test::runChild([] {
            alarm(10);  // a read that waits fails this case, not the whole run
            Os player;
            const bool defaults = player.readSetting("mode", 9) == 9 && player.readSetting("fullscreen", 1) == 1;
            player.writeSetting("mode", 3);
            std::exit(defaults ? 0 : 1);
        });
        EXPECT_TRUE(r.exited && r.status == 0) << r.output;
        const std::string said = file() + ": is " + c.what + ", not a file";
        const std::string log = test::readFile("log.txt");
        EXPECT_EQ(count(log, "settings> " + said + "\r\n"), 1u) << log;
        EXPECT_EQ(count(log, "settings> not stored: " + said + "\r\n"), 1u) << log;
        EXPECT_EQ(platform::fileStatus(file()).kind, c.kind);
    }
}

// A file's size is no reason to set it aside: it is read a line at a time,
// and a line longer than any setting is passed over.
TEST_F(Settings, ALargeFileOfGoodValuesIsReadAndKept) {
    std::string text = "# Velmora Quillon settings\n";
    while (text.size() < (1u << 20) + 4096) text += "mode=1\n";
    text += std::string(10000, 'x') + "=5\n";
    text += "mode=3\nend\n";
    putFile(text);
    EXPECT_EQ(os.readSetting("mode", 9), 3);
    os.writeSetting("fullscreen", 0);
    EXPECT_FALSE(std::filesystem::exists(file() + ".bad"));
    EXPECT_EQ(test::readFile(file()), "# Velmora Quillon settings\nmode=3\nfullscreen=0\nend\n");
}

// A write killed before its rename leaves "Quillon.conf.tmp.<pid>" behind;
// the next write removes those whose process is gone or that are over a
// minute old, and nothing else.
TEST_F(Settings, AWriteRemovesTheTemporaryFilesOfWritersThatAreGone) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const pid_t alive = fork();
    if (alive == 0) {
        pause();
        _exit(0);
    }
    const std::string others = std::to_string(getppid());  // alive for as long as the test
    struct Case {
        std::string name;
        bool old, removed;
    } cases[] = {
        {"Quillon.conf.tmp." + std::to_string(gone), false, true},
        {"Quillon.conf.tmp." + std::to_string(alive), false, false},  // being written
        {"Quillon.conf.tmp." + others, true, true},                    // a minute is far longer than a write
        {"Quillon.conf.tmp.12ab", true, false},                        // not one of ours
        {"Other.conf.tmp." + std::to_string(gone), false, false},      // another key's
    };
    std::filesystem::create_directories(dir.path() + "/Velmora");
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/Velmora/" + c.name;
        std::ofstream(path) << "mode=";
        if (c.old)
            std::filesystem::last_write_time(path,
                                             std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    os.writeSetting("mode", 1);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.path() + "/Velmora/" + c.name), !c.removed) << c.name;
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
}

// Two players closing their setup dialogs at the same moment, again and
// again: the file ends with all of one player's choices, never a mix, and
// neither player's own value is lost to the other's write.
TEST_F(Settings, TwoWritersAtOnceLeaveOneWritersWholeChoices) {
    const char* const kChoices[] = {"driver_sel",   "setup_tab_select", "mode",         "zbuffer_bits",
                                    "texture_bits", "fullscreen",       "disable_vsync"};
    constexpr int kRounds = 30;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers;
    for (int id = 1; id <= 2; ++id) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            char byte;
            (void)!read(start[0], &byte, 1);  // both go when the pipe closes
            Os player;
            for (int round = 0; round < kRounds; ++round) {
                player.holdSettingWrites();
                for (const char* name : kChoices) player.writeSetting(name, id * 1000 + round);
                player.writeSetting(("rounds_" + std::to_string(id)).c_str(), round + 1);
                player.storeHeldSettings();
            }
            _exit(0);
        }
        writers.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    // Every version of the file seen on the way holds one round of one
    // player: all seven choices alike.
    auto choices = [&](const std::string& text) {
        std::vector<std::string> values;
        for (const char* name : kChoices) {
            const size_t at = text.find(std::string("\n") + name + "=");
            if (at == std::string::npos) return std::vector<std::string>{};
            const size_t from = at + std::strlen(name) + 2;
            values.push_back(text.substr(from, text.find('\n', from) - from));
        }
        return values;
    };
    int versionsSeen = 0;
    for (size_t ended = 0; ended < writers.size();) {
        const std::vector<std::string> seen = choices(test::readFile(file()));
        if (!seen.empty()) {
            ++versionsSeen;
            for (const std::string& value : seen) ASSERT_EQ(value, seen[0]) << test::readFile(file());
        }
        int status = -1;
        for (pid_t& pid : writers) {
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = -1;
                ++ended;
            }
        }
    }
    EXPECT_GT(versionsSeen, 0);
    const int32_t last = os.readSetting(kChoices[0], -1);
    EXPECT_TRUE(last == 1000 + kRounds - 1 || last == 2000 + kRounds - 1) << last;
    for (const char* name : kChoices) EXPECT_EQ(os.readSetting(name, -1), last) << name;
    EXPECT_EQ(os.readSetting("rounds_1", 0), kRounds);
    EXPECT_EQ(os.readSetting("rounds_2", 0), kRounds);
}

}  // namespace
