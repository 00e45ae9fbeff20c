// The command lines of the player and every tool, read by one reader: its
// rules, then each program's --version, --help (on standard output, status
// 0, no dialog and no window), a usage error (one line and the pointer to
// --help on standard error, status 2) and an option given as --opt=value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/script.h"
#include "kernel/command_line.h"
#include "tests/support/authored_script.h"
#include "tests/support/test_support.h"

namespace {

const KnownOption kOptions[] = {{"--at", nullptr, true}, {"--output", "-o", true}, {"--quiet", "-q", false}};

struct Read {
    std::optional<int> end;
    std::vector<Argument> arguments;
};

Read read(std::vector<std::string> words) {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    CommandLine line("prog", kOptions, nullptr);
    Read r;
    r.end = line.read(int(argv.size()), argv.data());
    r.arguments = line.arguments();
    return r;
}

std::string shown(const std::vector<Argument>& arguments) {
    std::string text;
    for (const Argument& a : arguments) text += (a.isOperand() ? "" : a.name + "=") + a.value + ";";
    return text;
}

}  // namespace

TEST(CommandLine, ReadsOptionsTheWayToolsDo) {
    struct Case {
        std::vector<std::string> words;
        std::string arguments;  // as shown(); empty with an end
        std::optional<int> end;
    } cases[] = {
        {{"--at", "4", "x"}, "--at=4;x;", std::nullopt},
        {{"--at=4", "-o", "f.png", "-q"}, "--at=4;--output=f.png;--quiet=;", std::nullopt},
        {{"--output=a=b.png", "--at="}, "--output=a=b.png;--at=;", std::nullopt},
        {{"--at", "-1"}, "--at=-1;", std::nullopt},  // a value may begin with a dash
        {{"--", "--at", "-"}, "--at;-;", std::nullopt},
        {{"--help"}, "", 0},
        {{"-h", "--bogus"}, "", 0},
        {{"--version"}, "", 0},
        {{"--bogus"}, "", 2},
        {{"--at"}, "", 2},
        {{"--quiet=yes"}, "", 2},
        {{"-o=f.png"}, "", 2},  // a short option takes its value apart
        {{"--help=1"}, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        const Read r = read(c.words);
        EXPECT_EQ(r.end, c.end);
        if (!c.end) {
            EXPECT_EQ(shown(r.arguments), c.arguments);
        }
    }
}

TEST(CommandLine, NumbersAndSizesReadTheSameInEveryLocale) {
    EXPECT_EQ(numberValue("2.5"), 2.5);
    EXPECT_EQ(numberValue("+1e3"), 1000.0);
    for (const char* bad : {"", "2,5", "2.5s", "nan", "inf", "x"}) EXPECT_FALSE(numberValue(bad)) << bad;
    int w = 0, h = 0;
    EXPECT_TRUE(sizeValue("640x480", w, h));
    EXPECT_EQ(w * 1000 + h, 640480);
    EXPECT_TRUE(sizeValue("64X48", w, h));
    for (const char* bad : {"640", "640x", "x480", "640x480x2", "640 x 480"}) EXPECT_FALSE(sizeValue(bad, w, h)) << bad;
}

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The program with args, without a display: what it prints and its status.
Outcome run(const std::string& program, const std::vector<std::string>& args) {
    Outcome r;
    r.status = test::waitProgram(test::startProgram(program, args, "out.txt", "err.txt", [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    }));
    r.out = test::readFile("out.txt");
    r.err = test::readFile("err.txt");
    return r;
}

}  // namespace

TEST(CommandLine, EveryProgramAnswersLikeTheToolsPeopleKnow) {
    test::TempDir dir;
    // Where the production ends is its script's: the studio and the capture
    // read it from data/ before they can refuse a time past it.
    std::filesystem::create_directory_symlink(test::sourceDir() + "/data", "data");
    char end[64];
    std::snprintf(end, sizeof end, "%.1f", double(test::authoredScript().end()));
    struct Program {
        const char* name;
        std::vector<std::string> valued;  // an option given as --opt=value
        int valuedStatus;
        std::string valuedSays;  // on stderr, or a file it made
    } programs[] = {
        {"quillon", {"--version=2"}, 2, "--version takes no value"},
        {"quillon-studio", {"--at=900"}, 2, std::string("--at 900 is past the production's end at ") + end},
        {"quillon-capture", {"--at=900", "--output=f.png"}, 2,
         std::string("--at 900 is past the production's end at ") + end},
        {"quillon-assets", {"check", "--help=x"}, 2, "--help takes no value"},
        {"quillon-datagen", {"--icons=icons"}, 0, "icons/16x16/apps/quillon.png"},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        const std::string name = p.name;

        Outcome r = run(name, {"--version"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, name + " " + quillonVersion() + "\n");
        EXPECT_EQ(r.err, "");

        // Help without a display: printed, not a dialog.
        r = run(name, {"--help"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("usage: " + name, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--version"), std::string::npos);
        EXPECT_EQ(r.err, "");

        r = run(name, {"--no-such-option"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, name + ": unknown option --no-such-option\nTry '" + name + " --help' for more information.\n");

        r = run(name, p.valued);
        EXPECT_EQ(r.status, p.valuedStatus) << r.err;
        if (p.valuedStatus == 0) {
            EXPECT_TRUE(std::filesystem::exists(p.valuedSays)) << p.valuedSays;
        } else {
            EXPECT_NE(r.err.find(p.valuedSays), std::string::npos) << r.err;
        }
    }
}

// Where there is no production, a tool says so in one line naming the
// folders, before it opens anything, and ends with status 1.
TEST(CommandLine, NoProductionIsOneLine) {
    test::TempDir dir;
    for (const char* name : {"quillon-studio", "quillon-capture"}) {
        SCOPED_TRACE(name);
        Outcome r = run(name, std::string(name) == "quillon-studio" ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"-o", "v.mp4"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(std::string(name) + ": no data/qv3.mp3 in " + dir.path(), 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists("v.mp4"));
    }
}
