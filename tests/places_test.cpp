// Where the program reads its production and writes its log: the rule over
// small folder trees, and the rule applied to a process (its log folder, the
// terminal notice after a failure).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo/script.h"
#include "kernel/error.h"
#include "kernel/places.h"
#include "platform/places.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

// A folder holds the production when its data/ holds the music.
TEST(Places, AWorkingFolderThatHoldsTheProductionWinsOverTheInstallation) {
    test::TempDir dir;
    const std::string root = dir.path();
    auto music = [&](const std::string& folder) {
        fs::create_directories(root + "/" + folder + "/data");
        std::FILE* f = std::fopen((root + "/" + folder + "/data/qv3.mp3").c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    };
    music("checkout");
    music("root/usr/share/quillon");
    fs::create_directories(root + "/elsewhere");
    fs::create_directories(root + "/home-with-data/data");        // someone else's data/
    fs::create_directories(root + "/folder-music/data/qv3.mp3");  // a folder is no music
    fs::create_directories(root + "/bare/usr/share/quillon/data");  // installed without its music

    const std::string installed = root + "/root/usr/bin/quillon";
    const std::string share = root + "/root/usr/share/quillon";
    const std::string stateFolder = root + "/state";
    const std::string state = stateFolder + "/quillon/log.txt";
    struct Case {
        const char* what;
        std::string working, executable, stateFolder;
        std::string folder, logFile;
        bool found;
    };
    const Case cases[] = {
        {"a checkout, even with an installation", root + "/checkout", installed, stateFolder, "", "log.txt", true},
        {"installed, started elsewhere", root + "/elsewhere", installed, stateFolder, share, state, true},
        {"a data/ without the music is not the production", root + "/home-with-data", installed, stateFolder, share,
         state, true},
        {"nor is a folder named like the music", root + "/folder-music", installed, stateFolder, share, state, true},
        {"an installation without its music", root + "/elsewhere", root + "/bare/usr/bin/quillon", stateFolder, "",
         state, false},
        {"not installed at all", root + "/elsewhere", root + "/build/quillon", stateFolder, "", state, false},
        {"no state folder known", root + "/elsewhere", root + "/build/quillon", "", "", "log.txt", false},
        {"a bare executable name", root + "/elsewhere", "quillon", stateFolder, "", state, false},
    };
    for (const Case& c : cases) {
        Places p = choosePlaces(c.working, c.executable, c.stateFolder);
        EXPECT_EQ(p.folder, c.folder) << c.what;
        EXPECT_EQ(p.logFile, c.logFile) << c.what;
        EXPECT_EQ(p.found, c.found) << c.what;
    }
    // The mark is the music the demo opens.
    EXPECT_EQ(std::string("./") + kProductionMark, kMusicFile);
}

// The test program lies in the build folder, which has no installed
// production beside it: started away from any data/, a process logs where
// it looked, into a state folder it makes for its user alone, and says on
// the terminal where that log is when the run failed, and only then.
TEST(Places, AProcessLogsToItsStateFolderAndSaysWhereAfterAFailure) {
    test::TempDir dir;
    const std::string state = dir.path() + "/state";
    const std::string log = state + "/quillon/log.txt";
    struct Case {
        const char* what;
        bool failedRun;
        int status;
        bool told;
    };
    const Case cases[] = {
        {"a clean end", false, 0, false},
        {"an end with status 1", false, 1, true},
        {"a failed run, then Quit", true, 0, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(state);
        test::ChildResult r = test::runChild([&] {
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            settlePlaces();
            if (c.failedRun) noteFailedRun();
            std::exit(endWithLogPlace("quillon", c.status));
        });
        ASSERT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.output.find("quillon: the log of this run is " + log + "\n") != std::string::npos, c.told)
            << c.what << ": " << r.output;
        EXPECT_NE(test::readFile(log).find("no data/qv3.mp3 in " + dir.path() + ", nor installed in "),
                  std::string::npos)
            << c.what;
        struct stat info {};
        ASSERT_EQ(stat((state + "/quillon").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
        EXPECT_FALSE(fs::exists("log.txt")) << c.what;
    }
}

// The user's folders: an XDG variable counts only when it holds an absolute
// path; otherwise the folder lies below the home.
TEST(Places, TheUsersFoldersFollowTheXdgVariablesWhenTheyAreAbsolute) {
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    struct Case {
        const char* value;  // of XDG_STATE_HOME and XDG_CONFIG_HOME; null unsets them
        std::string state, config;
    } cases[] = {
        {"/x/y", "/x/y", "/x/y"},
        {"relative/path", "/home/v/.local/state", "/home/v/.config"},
        {"", "/home/v/.local/state", "/home/v/.config"},
        {nullptr, "/home/v/.local/state", "/home/v/.config"},
    };
    setenv("HOME", "/home/v", 1);
    for (const Case& c : cases) {
        for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            if (c.value) setenv(name, c.value, 1);
            else unsetenv(name);
        }
        EXPECT_EQ(platform::userStateFolder(), c.state) << (c.value ? c.value : "unset");
        EXPECT_EQ(platform::userConfigFolder(), c.config) << (c.value ? c.value : "unset");
    }
    for (const auto& [name, value] : saved) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
}
