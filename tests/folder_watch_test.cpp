// FolderWatch: what a maker's editor does under data/ is seen, once, and
// nothing else is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "platform/folder_watch.h"
#include "tests/support/test_support.h"

namespace {

// The temporary stream is flushed and closed at the end of this statement, so each write is
// complete before the next changed() poll.
void writeFile(const std::string& path, const char* text) { std::ofstream(path) << text; }

TEST(FolderWatch, SeesWritesMovesAndRemovalsBelowTheFolderOnce) {
    test::TempDir dir;
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/scenes", 0755), 0);
    writeFile("data/scenes/world.3ds", "old");
    writeFile("data/title.jpg", "old");

    platform::FolderWatch watch;
    ASSERT_TRUE(watch.open("data"));
    EXPECT_FALSE(watch.changed()) << "nothing happened yet";

    const struct {
        const char* what;
        void (*act)();
    } cases[] = {
        {"a file rewritten in a folder below", [] { writeFile("data/scenes/world.3ds", "new"); }},
        {"a file saved by a move over the old one",
         [] {
             // The new bytes go to a sibling first and the rename then replaces title.jpg, so the
             // watch sees a create and a rename inside data/ rather than a write to the old file.
             writeFile("data/title.jpg.tmp", "new");
             std::rename("data/title.jpg.tmp", "data/title.jpg");
         }},
        {"a file removed", [] { std::remove("data/title.jpg"); }},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_TRUE(watch.changed()) << c.what;
        // Everything one action caused must be reported by a single changed(); a second poll
        // straight after must be false.
        EXPECT_FALSE(watch.changed()) << c.what << ": told twice";
    }

    // elsewhere.txt sits beside data/, not inside it, so it must not be reported.
    writeFile("elsewhere.txt", "x");
    EXPECT_FALSE(watch.changed()) << "a file outside data/";
}

TEST(FolderWatch, AMissingFolderIsNeverChanged) {
    test::TempDir dir;
    platform::FolderWatch watch;
    // After open fails, changed() must still return false.
    EXPECT_FALSE(watch.open("no-such-folder"));
    EXPECT_FALSE(watch.changed());
}

}  // namespace
