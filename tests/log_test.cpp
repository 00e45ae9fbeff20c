// Error texts, the custom message and the log's exact bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "kernel/error.h"
#include "kernel/os.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/test_support.h"

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        clearLog();
        setErrorText(nullptr);
    }
    test::TempDir dir;
};

TEST_F(Log, MessagesAppendExactBytesToFileAndMemory) {
    EXPECT_EQ(logPrintf("%s\r\n", "abc"), 5);
    EXPECT_EQ(test::readFile("log.txt"), "abc\r\n");
    EXPECT_STREQ(logText(), "abc\r\n");

    EXPECT_EQ(logPrintf("%s", ""), 0);  // nothing added, but the file exists
    EXPECT_EQ(test::readFile("log.txt"), "abc\r\n");
    EXPECT_STREQ(logText(), "abc\r\n");

    logPrintf("ChangeDisplaySettingsEx foired");
    logPrintf("next\r\n");
    EXPECT_EQ(test::readFile("log.txt"), "abc\r\nChangeDisplaySettingsEx foirednext\r\n");

    clearLog();
    EXPECT_EQ(logText(), nullptr);
    EXPECT_EQ(test::readFile("log.txt").size(), 41u);  // the file is never truncated
}

// Every line of the log ends in CR LF, whatever the message's own.
TEST_F(Log, LineFeedsGetTheirCarriageReturns) {
    logPrintf("a\nb\r\n%s\n", "c\nd");
    EXPECT_EQ(test::readFile("log.txt"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_STREQ(logText(), "a\r\nb\r\nc\r\nd\r\n");
}

// An informational line is logged like any other, but only the others make
// the log worth showing and reach the sink.
TEST_F(Log, InformationalLinesAreNotWorthShowing) {
    struct Counter : LogSink {
        void showLog(const char*) override { ++shown; }
        int shown = 0;
    } counter;
    setLogSink(&counter);
    logInfo("playing from %s\n", "/usr/share/quillon");
    EXPECT_FALSE(logWorthShowing());
    EXPECT_EQ(counter.shown, 0);
    logPrintf("boom\r\n");
    EXPECT_TRUE(logWorthShowing());
    EXPECT_EQ(counter.shown, 1);
    EXPECT_STREQ(logText(), "playing from /usr/share/quillon\r\nboom\r\n");
    clearLog();
    EXPECT_FALSE(logWorthShowing());
    setLogSink(nullptr);
}

TEST_F(Log, EmptyMessageCreatesTheFile) {
    logPrintf("%s", "");
    EXPECT_EQ(test::readFile("log.txt"), "");
    EXPECT_EQ(logText(), nullptr);
}

TEST_F(Log, LongMessagesAreCutAt511) {
    std::string big(600, 'x');
    logPrintf("%s", big.c_str());
    EXPECT_EQ(test::readFile("log.txt"), std::string(511, 'x'));

    EXPECT_EQ(setErrorTextf("%s", big.c_str()), -1);
    EXPECT_EQ(std::string(errorText(CustomError)), "! " + std::string(511, 'x'));
    EXPECT_EQ(setErrorTextf("%d", 42), 2);
    EXPECT_STREQ(errorText(CustomError), "! 42");
}

TEST_F(Log, ErrorTexts) {
    EXPECT_STREQ(errorText(Ok), "ok");
    EXPECT_STREQ(errorText(Failed), "failed");
    EXPECT_STREQ(errorText(NotEnoughMemory), "not enough memory");
    EXPECT_STREQ(errorText(NullPointer), "null pointer");
    EXPECT_STREQ(errorText(OpenGlError), "opengl error");
    EXPECT_EQ(errorText(ErrorCode(7)), nullptr);

    EXPECT_STREQ(errorText(CustomError), "! ");
    setErrorText("a");
    EXPECT_STREQ(errorText(CustomError), "! a");
    setErrorText(nullptr);
    EXPECT_STREQ(errorText(CustomError), "! ");

    errno = ENOENT;
    EXPECT_STREQ(errorText(IoError), "io error : No such file or directory.");
    errno = EACCES;
    EXPECT_STREQ(errorText(IoError), "io error : Permission denied.");
}

TEST_F(Log, NestedFailureLine) {
    setErrorText("create_window foired");
    setErrorTextf("OS> driver start foired : %s", errorText(CustomError));
    logPrintf("%s\r\n", errorText(CustomError));
    EXPECT_EQ(test::readFile("log.txt"), "! OS> driver start foired : ! create_window foired\r\n");
}

// Where log.txt cannot be written, the log moves to its fallback with every
// line so far, and stderr says so once; with nowhere to go, stderr says that
// once and the memory log alone is kept. Each case in a child: the log's
// place and the stderr it writes are the process's own.
TEST_F(Log, AFileThatCannotBeWrittenMovesTheLogAndSaysSoOnce) {
    struct Case {
        const char* what;
        std::function<void()> spoil;  // makes log.txt unwritable from the third line on
        bool fallback;
        const char* says;
    } cases[] = {
        {"a folder", [] { mkdir("log.txt", 0700); }, true, "log.txt: is a folder, not a file: this run's log is in "},
        {"a full disk",
         [] {
             // Writes past the size limit fail as a full disk's do (EFBIG);
             // the fallback's few lines stay below it.
             std::signal(SIGXFSZ, SIG_IGN);
             test::writeBytes("log.txt", test::readFile("log.txt") + std::string(60, ' '));
             const long size = long(test::readFile("log.txt").size());
             rlimit limit{rlim_t(size), rlim_t(size)};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         true, "log.txt: file too large: this run's log is in "},
        {"nowhere to go", [] { mkdir("log.txt", 0700); }, false, "log.txt: is a folder, not a file: this run's log is not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir scratch;
        const std::string fallback = scratch.path() + "/state/quillon/log.txt";
        test::ChildResult child = test::runChild([&] {
            setLogFallback(c.fallback ? fallback.c_str() : nullptr);
            logPrintf("one\r\n");
            if (std::string(c.what) != "a full disk") std::remove("log.txt");
            c.spoil();
            logPrintf("two\r\n");
            logPrintf("three\r\n");
            if (std::string(logText()) != "one\r\ntwo\r\nthree\r\n") std::_Exit(2);
            std::fprintf(stderr, "logFile %s\n", logFile());
        });
        ASSERT_TRUE(child.exited) << child.output;
        EXPECT_EQ(child.status, 0) << child.output;
        EXPECT_EQ(child.output.find(c.says), 0u) << child.output;
        EXPECT_EQ(child.output.find(": this run's log", 1 + child.output.find(": this run's log")), std::string::npos)
            << "said more than once: " << child.output;
        if (c.fallback) {
            EXPECT_EQ(test::readFile(fallback), "one\r\ntwo\r\nthree\r\n");
            EXPECT_NE(child.output.find("logFile " + fallback), std::string::npos) << child.output;
        }
    }
}
