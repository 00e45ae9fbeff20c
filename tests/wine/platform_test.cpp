// The Windows backend of platform/ on the system's own calls, run under
// Wine by tests/wine/platform.sh: the registry as the settings store, files
// that are not regular files refused as on Linux, a file replaced while it
// is being read, Windows paths, and the setup dialog's templates made into
// the system's own dialogs and kept in step with the model both ways.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "kernel/resources.h"
#include "platform/dialog.h"
#include "platform/dialog_readback.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/settings_store.h"

namespace {

// Each test that uses this key deletes its whole tree first and last, so a run left half done
// cannot change what the next run reads.
const char* const kKey = "Software\\Velmora\\QuillonTest";

using platform::SettingsRead;
using platform::SettingsRoot;

// Numbers are stored as registry DWORDs and read back signed: -1 must come back as -1, and
// INT32_MAX as itself, so the round trip covers both sides of the sign bit.
TEST(SettingsStore, NumbersAreTheUsersOwnRegistryValues) {
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    int32_t value = 5;
    // The key itself missing is told apart from a missing value: NoKey here, Absent further down
    // once the key exists.
    EXPECT_EQ(platform::readSettingNumber(SettingsRoot::Product, kKey, "mode", value), SettingsRead::NoKey);
    std::string why;
    // All three pairs go in one call; on failure why holds the reason, streamed into the
    // assertion's message.
    ASSERT_TRUE(platform::writeSettingNumbers(SettingsRoot::Product, kKey,
                                              {{"driver_sel", 0}, {"mode", -1}, {"zbuffer_bits", INT32_MAX}}, &why))
        << why;
    // value is reused for every read, so each check sees only the number the latest read stored.
    for (auto [name, stored] : {std::pair{"driver_sel", 0}, {"mode", -1}, {"zbuffer_bits", INT32_MAX}}) {
        EXPECT_EQ(platform::readSettingNumber(SettingsRoot::Product, kKey, name, value), SettingsRead::Found);
        EXPECT_EQ(value, stored) << name;
    }
    // size starts as the width of data, telling RegGetValueA the buffer holds four bytes;
    // RRF_RT_ANY accepts any type so the stored type can be checked.
    DWORD type = 0, data = 0, size = sizeof data;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, kKey, "mode", RRF_RT_ANY, &type, &data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    // In two's complement -1 has all thirty-two bits set, so the DWORD holds 0xFFFFFFFF.
    EXPECT_EQ(data, 0xFFFFFFFFu);

    // A value of another type, as a hand edit might leave, does not read.
    RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "fullscreen", REG_SZ, "0", 2);
    // The value exists but as REG_SZ (length 2 covers "0" and its nul); it reads as Absent, the
    // same as texture_bits, which was never written.
    EXPECT_EQ(platform::readSettingNumber(SettingsRoot::Product, kKey, "fullscreen", value), SettingsRead::Absent);
    EXPECT_EQ(platform::readSettingNumber(SettingsRoot::Product, kKey, "texture_bits", value), SettingsRead::Absent);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
}

// Under the Classes root the store reads but never makes: creating a key and writing numbers both
// fail, and a later read still finds no key.
TEST(SettingsStore, TheSystemsTableOfProgramsIsReadNeverMade) {
    // Made under the user's own classes, an empty key for web addresses
    // would take the place of the system's browser.
    const char* key = "QuillonTestScheme\\shell\\open\\command";
    std::string text = "unchanged", why;
    // text starts as "unchanged" so a read that finds nothing can be seen to leave it alone; the
    // empty name reads the key's default value.
    EXPECT_EQ(platform::readSettingText(SettingsRoot::Classes, key, "", text), SettingsRead::NoKey);
    EXPECT_FALSE(platform::createSettingsKey(SettingsRoot::Classes, key, &why));
    EXPECT_FALSE(platform::writeSettingNumbers(SettingsRoot::Classes, key, {{"x", 1}}));
    EXPECT_EQ(platform::readSettingText(SettingsRoot::Classes, key, "", text), SettingsRead::NoKey);
    EXPECT_EQ(text, "unchanged");

    // sizeof counts the terminating nul, which REG_SZ data carries.
    const char command[] = "\"C:\\Browser\\browser.exe\" \"%1\"";
    // Written with the raw API and a null name, which sets the default value, so the read below
    // shows the store reads keys it refuses to make.
    RegSetKeyValueA(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, command, sizeof command);
    EXPECT_EQ(platform::readSettingText(SettingsRoot::Classes, key, "", text), SettingsRead::Found);
    EXPECT_EQ(text, command);
    // Deleted from the top of the tree, so no empty parent keys remain.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "QuillonTestScheme");
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps runs at the same time apart; the temp path ends in a backslash, so
        // the name is appended directly.
        folder_ = std::string(temp) + "quillon-files-" + std::to_string(GetCurrentProcessId());
        // One call makes every missing level; the folder test below needs sub to exist.
        ASSERT_TRUE(platform::makeFolders(folder_ + "/sub/deeper"));
    }
    void TearDown() override {
        // RemoveDirectoryA removes only empty folders, so the deepest goes first, then the files,
        // then the top folder.
        for (const char* name : {"sub/deeper", "sub"}) RemoveDirectoryA((folder_ + "/" + name).c_str());
        for (const std::string& name : platform::listFolder(folder_)) platform::removeFile(folder_ + "/" + name);
        RemoveDirectoryA(folder_.c_str());
    }
    std::string folder_;
};

// Each refusal gives a text reason and errno: EISDIR for a folder, EINVAL for the NUL device,
// ENOENT both for a missing file and for a missing folder on its path.
TEST_F(Files, OnlyRegularFilesOpenAndTheReasonNamesWhatIsThere) {
    struct Case {
        std::string path;
        const char* why;
        int error;
    } cases[] = {
        {folder_ + "/sub", "is a folder, not a file", EISDIR},
        {"NUL", "is a device, not a file", EINVAL},
        {folder_ + "/missing.jpg", "no such file", ENOENT},
        {folder_ + "/missing/a.jpg", "no such file", ENOENT},
    };
    for (const Case& c : cases) {
        std::string why;
        // Cleared so the check sees the errno openFile set, not one left by an earlier case.
        errno = 0;
        EXPECT_EQ(platform::openFile(c.path, platform::OpenMode::Read, &why), nullptr) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    EXPECT_EQ(platform::fileStatus(folder_ + "/sub").kind, platform::FileKind::Folder);
    EXPECT_EQ(platform::fileStatus("NUL").kind, platform::FileKind::Device);
}

TEST_F(Files, AppendAddsAndAReplacedFileIsWholeEvenWhileOpenForReading) {
    const std::string path = folder_ + "/log.txt";
    // Each line gets its own open in Append mode and close, so the second must land after the
    // first.
    for (const char* line : {"one\r\n", "two\r\n"}) {
        std::FILE* f = platform::openFile(path, platform::OpenMode::Append);
        ASSERT_NE(f, nullptr);
        std::fputs(line, f);
        std::fclose(f);
    }
    std::string contents;
    ASSERT_TRUE(platform::readFile(path, contents, 100));
    EXPECT_EQ(contents, "one\r\ntwo\r\n");
    // Two five-byte lines make 10, so nothing was added to the line ends on the way out.
    EXPECT_EQ(platform::fileStatus(path).size, 10u);

    // The reader stays open across replaceFile, which must still succeed and leave only the new
    // text.
    std::FILE* reader = platform::openFile(path, platform::OpenMode::Read);
    ASSERT_NE(reader, nullptr);
    std::string why;
    EXPECT_TRUE(platform::replaceFile(path, "new", &why)) << why;
    std::fclose(reader);
    ASSERT_TRUE(platform::readFile(path, contents, 100));
    EXPECT_EQ(contents, "new");
    // Three bytes against a limit of 2 is refused, and the reason names the limit.
    EXPECT_FALSE(platform::readFile(path, contents, 2, &why));
    EXPECT_EQ(why, "is more than 2 bytes");
    // The two entries are log.txt and the sub folder.
    EXPECT_EQ(platform::listFolder(folder_).size(), 2u) << "the temporary file is gone";
}

TEST_F(Files, AReadAtAnOffsetLeavesTheStreamWhereItWas) {
    const std::string path = folder_ + "/digits";
    ASSERT_TRUE(platform::replaceFile(path, "0123456789"));
    std::FILE* f = platform::openFile(path, platform::OpenMode::Read);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform::openFileSize(f), 10);
    // Without this, the first fread would pull the whole file into the stream's buffer and "23"
    // would come from memory whatever readFileAt did to the file position.
    std::setvbuf(f, nullptr, _IONBF, 0);  // every read from the file itself
    // Each buffer is one byte longer than its longest read, so the zero left over ends the string
    // for EXPECT_STREQ.
    char head[3] = {}, middle[4] = {}, next[3] = {};
    ASSERT_EQ(std::fread(head, 1, 2, f), 2u);
    EXPECT_EQ(platform::readFileAt(f, 5, middle, 3), 3);
    EXPECT_STREQ(middle, "567");
    // From offset 8 only "89" remain, so 2 of the 3 bytes asked for.
    EXPECT_EQ(platform::readFileAt(f, 8, middle, 3), 2) << "fewer at the end";
    EXPECT_EQ(platform::readFileAt(f, 20, middle, 3), 0);
    // After the head and three reads at offsets, the stream still stands at offset 2.
    ASSERT_EQ(std::fread(next, 1, 2, f), 2u);
    EXPECT_STREQ(next, "23");
    std::fclose(f);
}

// The capture's encoder when it is missing, and when it ends without
// reading what it is fed: neither may leave the writer waiting for ever.
TEST(FedProgram, AMissingProgramIsToldAndOneThatEndsUnreadStopsTheWrites) {
    std::vector<std::string> inputs;
    std::string why;
    // Two inputs asked for, each named as a pipe with a name of its own, checked next.
    platform::FedProgram* p = platform::prepareFedProgram(2, inputs, &why);
    ASSERT_NE(p, nullptr) << why;
    ASSERT_EQ(inputs.size(), 2u);
    // rfind at position 0 matches only the prefix.
    EXPECT_EQ(inputs[0].rfind("\\\\.\\pipe\\quillon-", 0), 0u) << inputs[0];
    EXPECT_NE(inputs[0], inputs[1]);
    bool missing = false;
    // missing tells a program not found apart from other start failures.
    EXPECT_FALSE(platform::startFedProgram(p, {"no-such-encoder", "-i", inputs[0]}, &why, &missing));
    EXPECT_TRUE(missing);
    EXPECT_NE(why.find("no-such-encoder is not on the search path"), std::string::npos) << why;
    // endFedProgram is still called after a failed start, and answers -1 for it.
    EXPECT_EQ(platform::endFedProgram(p), -1);

    p = platform::prepareFedProgram(2, inputs, &why);
    ASSERT_NE(p, nullptr) << why;
    // cmd exits at once with status 3 without opening either pipe.
    ASSERT_TRUE(platform::startFedProgram(p, {"cmd", "/c", "exit 3"}, &why, &missing)) << why;
    // A megabyte, written after the program has ended: the write must report failure rather than
    // wait for a reader.
    std::vector<char> bytes(1 << 20, 'x');
    EXPECT_FALSE(platform::writeToProgram(p, 0, bytes.data(), bytes.size(), &why));
    // The program's own exit status comes back.
    EXPECT_EQ(platform::endFedProgram(p), 3);
}

// Both separators count; a drive with a root, a leading slash or a leading double backslash makes
// a path absolute, while "C:relative" names a drive without a root and has no parent.
TEST(Paths, WindowsPathsAndTheProgramsOwnAlike) {
    struct Case {
        const char* path;
        bool absolute;
        const char* parent;
    } cases[] = {
        {"C:\\Quillon\\quillon.exe", true, "C:\\Quillon"},
        {"C:/Quillon/data/qv3.mp3", true, "C:/Quillon/data"},
        {"C:\\log.txt", true, "C:\\"},
        {"\\\\server\\share\\x", true, "\\\\server\\share"},
        {"/data/a.jpg", true, "/data"},
        {"./data/a.jpg", false, "./data"},
        {"data\\a.jpg", false, "data"},
        {"a.jpg", false, ""},
        {"C:relative", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::isAbsolutePath(c.path), c.absolute) << c.path;
        EXPECT_EQ(platform::parentFolder(c.path), c.parent) << c.path;
    }
    // A trailing separator is not doubled, and with none a forward slash joins these parts.
    EXPECT_EQ(platform::joinPath("C:\\Quillon\\", "data"), "C:\\Quillon\\data");
    EXPECT_EQ(platform::joinPath("C:/Quillon", "data"), "C:/Quillon/data");
}

// The setup dialog's procedure, reduced to what the tests look at.
struct Heard {
    // One global shared by the procedure and the test; the test checks absolute counts, so they
    // must start at zero.
    int clicks = 0, escapes = 0, updates = 0;
    std::string typed;
} heard;

bool setupProcedure(platform::Dialog* d, const platform::DialogMessage& m) {
    using Kind = platform::DialogMessageKind;
    if (m.kind == Kind::Init) {
        // The single tab the item count check below relies on.
        platform::tabInsert(d, kTabs, 0, "OpenGL");
        return true;
    }
    if (m.kind == Kind::KeyDown && m.key == platform::Key::Escape) ++heard.escapes;
    if (m.kind == Kind::Command && m.control == kStart) ++heard.clicks;
    // Each Command from the command line counts as an update and copies its text, so typed holds
    // the text after the latest one.
    if (m.kind == Kind::Command && m.control == kCommandLine) {
        ++heard.updates;
        heard.typed = platform::controlText(d, kCommandLine);
    }
    // true for every message but Destroy.
    return m.kind != Kind::Destroy;
}

bool pageProcedure(platform::Dialog*, const platform::DialogMessage&) { return false; }

// Text past 255 wide characters is cut short; the texts checked here are short.
std::wstring textOf(HWND window) {
    wchar_t text[256];
    GetWindowTextW(window, text, 256);
    return text;
}

void pumpAll() {
    // Runs until nothing is left, so posted messages such as the Escape below are delivered before
    // the check.
    while (platform::pumpDialogEvent()) {
    }
}

TEST(SetupDialog, TheTemplateBecomesTheSystemsDialogInStepWithTheModel) {
    platform::useDrawnDialogs();
    platform::Dialog* d = platform::createDialog(*findDialogTemplate(kSetupDialogTemplate), nullptr, setupProcedure,
                                                 nullptr);
    ASSERT_NE(d, nullptr);
    platform::showDialog(d, true);
    platform::setDialogTitle(d, "Velmora Setup v0.1 - moot 02 - Plinthor");
    // Found by its exact title, so this string must stay equal to the one set above.
    HWND window = FindWindowW(nullptr, L"Velmora Setup v0.1 - moot 02 - Plinthor");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));

    // Every control of the template, by its id, with its text.
    struct Control {
        int id;
        const wchar_t* text;
    } controls[] = {{kStart, L"&Start"}, {kQuit, L"&Quit"}, {kClear, L"&Clear"}, {kLogView, L""}};
    for (const Control& c : controls) {
        HWND control = GetDlgItem(window, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(textOf(control), c.text) << c.id;
    }
    EXPECT_EQ(SendMessageW(GetDlgItem(window, kTabs), TCM_GETITEMCOUNT, 0, 0), 1);

    // The model's folded and unfolded widths, in the system's pixels.
    RECT units{0, 0, 4, 8};
    // units.right becomes the pixel width of four horizontal dialog units; if that is 6, a model
    // width of 597 stays 597 pixels, and if 8, it becomes 796.
    MapDialogRect(window, &units);
    for (int width : {597, 312}) {
        platform::Rect r = platform::dialogRect(d);
        // Only the width changes; position and height come from the current rect on each pass.
        platform::moveDialog(d, {r.x, r.y, width, r.height});
        RECT shown;
        GetWindowRect(window, &shown);
        EXPECT_EQ(shown.right - shown.left, MulDiv(width, units.right, 6));
        // The model reads back the width it was given, not the pixel width.
        EXPECT_EQ(platform::dialogRect(d).width, width);
    }

    // The page lies inside the tab control, where the system says pages go.
    platform::Dialog* page = platform::createDialog(*findDialogTemplate(kVideoPageTemplate), d, pageProcedure, nullptr);
    ASSERT_NE(page, nullptr);
    // The tab control's display area lies below its strip, where the page is placed.
    platform::moveDialog(page, platform::tabDisplayArea(d, kTabs));
    platform::showDialog(page, true);
    HWND pageWindow = nullptr;
    // The page is found as the child window that holds a kFullscreen control.
    for (HWND child = GetWindow(window, GW_CHILD); child && !pageWindow; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, kFullscreen)) pageWindow = child;
    ASSERT_NE(pageWindow, nullptr);
    RECT tab, pageRect;
    GetWindowRect(GetDlgItem(window, kTabs), &tab);
    GetWindowRect(pageWindow, &pageRect);
    EXPECT_TRUE(IsWindowVisible(pageWindow));
    EXPECT_GT(pageRect.top, tab.top) << "below the tabs' strip";
    EXPECT_LE(pageRect.right, tab.right);
    EXPECT_LE(pageRect.bottom, tab.bottom);

    // The model to the controls: ticks, list items and selections.
    HWND fullscreen = GetDlgItem(pageWindow, kFullscreen), texture = GetDlgItem(pageWindow, kTextureBits);
    platform::setChecked(page, kFullscreen, true);
    EXPECT_EQ(SendMessageW(fullscreen, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Added in order, so index 3 is "32bits".
    for (const char* bits : {"8bits", "16bits", "24bits", "32bits"}) platform::comboAdd(page, kTextureBits, bits);
    platform::comboSelect(page, kTextureBits, 3);
    EXPECT_EQ(SendMessageW(texture, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(texture, CB_GETCURSEL, 0, 0), 3);

    // The controls to the model: a click, a choice, typing, Escape.
    SendMessageW(fullscreen, BM_CLICK, 0, 0);
    EXPECT_FALSE(platform::isChecked(page, kFullscreen));
    EXPECT_EQ(SendMessageW(fullscreen, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(GetDlgItem(window, kStart), BM_CLICK, 0, 0);
    EXPECT_EQ(heard.clicks, 1);
    // The edit control turns the Return into "\r\n", which is what typed then holds.
    for (wchar_t ch : std::wstring(L"ok\r")) SendMessageW(GetDlgItem(window, kCommandLine), WM_CHAR, ch, 0);
    EXPECT_EQ(heard.typed, "ok\r\n");
    SetFocus(GetDlgItem(window, kStart));
    // Posted, not sent, so it waits in the queue until pumpAll.
    PostMessageW(GetDlgItem(window, kStart), WM_KEYDOWN, VK_ESCAPE, 0);
    pumpAll();
    EXPECT_EQ(heard.escapes, 1);
    // What the program writes is no user's doing.
    int updates = heard.updates;
    platform::setControlText(d, kCommandLine, "");
    EXPECT_EQ(heard.updates, updates);

    platform::destroyDialog(d);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
