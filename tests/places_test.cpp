// Where the program reads its production and writes its log: the rule over
// small folder trees, and the rule applied to a process (its log folder, the
// terminal notice after a failure).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo/script.h"
#include "kernel/error.h"
#include "kernel/places.h"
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
    const std::string stateHome = root + "/state";
    const std::string state = stateHome + "/quillon/log.txt";
    const std::string homeState = "/home/v/.local/state/quillon/log.txt";
    struct Case {
        const char* what;
        std::string working, executable;
        const char* stateHome;
        const char* home;
        std::string folder, logFile;
        bool found;
    };
    const Case cases[] = {
        {"a checkout, even with an installation", root + "/checkout", installed, stateHome.c_str(), "/home/v", "",
         "log.txt", true},
        {"installed, started elsewhere", root + "/elsewhere", installed, stateHome.c_str(), "/home/v", share, state,
         true},
        {"a data/ without the music is not the production", root + "/home-with-data", installed, stateHome.c_str(),
         "/home/v", share, state, true},
        {"nor is a folder named like the music", root + "/folder-music", installed, stateHome.c_str(), "/home/v",
         share, state, true},
        {"a relative XDG_STATE_HOME is ignored", root + "/elsewhere", installed, "state", "/home/v", share, homeState,
         true},
        {"XDG_STATE_HOME unset", root + "/elsewhere", installed, nullptr, "/home/v", share, homeState, true},
        {"an installation without its music", root + "/elsewhere", root + "/bare/usr/bin/quillon", stateHome.c_str(),
         "/home/v", "", state, false},
        {"not installed at all", root + "/elsewhere", root + "/build/quillon", stateHome.c_str(), "/home/v", "", state,
         false},
        {"no home known", root + "/elsewhere", root + "/build/quillon", nullptr, nullptr, "", "log.txt", false},
        {"a bare executable name", root + "/elsewhere", "quillon", nullptr, "/home/v", "", homeState, false},
    };
    for (const Case& c : cases) {
        Places p = choosePlaces(c.working, c.executable, c.stateHome, c.home);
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
            tellLogPlaceOnFailure("quillon");
            if (c.failedRun) noteFailedRun();
            std::exit(c.status);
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
