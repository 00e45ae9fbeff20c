// The settings store on POSIX (platform/settings_store.h): each key a text
// file (platform/posix/settings_file.h) in the user's configuration folder.
//
// A key is opened, or created, on every read and write; nothing is cached.
// Reads open the file with openFile, so nothing but a regular file is read
// and nothing waits. A write holds an exclusive lock on the key's folder
// from before it reads the file to after the new one is in place, so that
// two programs writing at once cannot lose each other's values; it merges
// its values into what it read and replaces the whole file at once
// (replaceFile: a crash at any moment leaves the old or the new file).
// A file in which nothing reads is never overwritten in place: the write
// moves it aside to "<file>.bad" first and says so. Temporary files an
// earlier write left behind when its process was killed
// ("<file>.tmp.<process id>") are removed by the next write, once their
// process is gone or they are over a minute old.
#include <sys/file.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/files.h"
#include "platform/places.h"
#include "platform/posix/settings_file.h"
#include "platform/settings_store.h"

namespace platform {

namespace {

namespace file = settings_file;

const char* const kProductKey = "Software\\Velmora\\Quillon";
const char* const kDefaultValueName = "@";
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr int64_t kStaleNs = 60'000'000'000;  // a minute

void say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// "A\B\C" -> "A/B/C"; empty when a component is empty, "." or "..", or holds
// a slash.
std::string keyPath(const std::string& key) {
    std::string out, part;
    for (char ch : key + '\\') {
        if (ch != '\\') {
            if (ch == '/' || ch == '\0') return {};
            part += ch;
            continue;
        }
        if (part.empty() || part == "." || part == "..") return {};
        if (!out.empty()) out += '/';
        out += part;
        part.clear();
    }
    return out;
}

// The file of a key; empty (with *why) when it has none.
std::string keyFile(SettingsRoot root, const std::string& key, std::string* why) {
    const std::string home = userConfigFolder();
    if (home.empty()) {
        say(why, "no configuration folder is known (HOME is not set)");
        return {};
    }
    const std::string velmora = joinPath(home, "Velmora");
    if (root == SettingsRoot::Product && key == kProductKey) return joinPath(velmora, "Quillon.conf");
    const std::string path = keyPath(key);
    if (path.empty()) {
        say(why, "\"" + key + "\" is no key name");
        return {};
    }
    return joinPath(velmora, (root == SettingsRoot::Product ? "Product/" : "Classes/") + path + ".conf");
}

enum class Load { Loaded, Missing, Failed };

Load load(const std::string& path, file::Contents& contents, std::string* why, const std::string* only = nullptr) {
    contents = file::Contents{};
    std::string reason;
    std::FILE* stream = openFile(path, OpenMode::Read, &reason);
    if (!stream) {
        if (errno == ENOENT) return Load::Missing;
        say(why, path + ": " + reason);
        return Load::Failed;
    }
    const bool ok = file::read(stream, contents, only);
    const int error = errno;
    std::fclose(stream);
    if (!ok) {
        say(why, path + ": " + openFailureText(error));
        return Load::Failed;
    }
    return Load::Loaded;
}

// An exclusive lock on a folder for as long as it lives; none when the
// folder cannot be opened, or stays locked for longer than kLockWait (a
// stopped program): the write then goes ahead, still whole.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        const auto until = std::chrono::steady_clock::now() + kLockWait;
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until) {
                close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Removes "<file>.tmp.<pid>" files of other processes that are gone, or
// that are over a minute old.
void removeStaleTemporaries(const std::string& path) {
    const std::string folder = parentFolder(path);
    const std::string prefix = path.substr(folder.size() + 1) + ".tmp.";
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    for (const std::string& name : listFolder(folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(first, last, pid);
        if (error != std::errc() || end != last || pid <= 0 || pid == getpid()) continue;
        const std::string temporary = joinPath(folder, name);
        const FileStatus status = fileStatus(temporary);
        if (status.kind != FileKind::Regular) continue;
        if (processGone(pid) || now - status.modifiedNs > kStaleNs) removeFile(temporary);
    }
}

}  // namespace

SettingsRead readSettingText(SettingsRoot root, const std::string& key, const std::string& name, std::string& value,
                             std::string* why) {
    const std::string path = keyFile(root, key, why);
    if (path.empty()) return SettingsRead::Failed;
    const std::string wanted = name.empty() ? kDefaultValueName : name;
    file::Contents contents;
    switch (load(path, contents, why, &wanted)) {
        case Load::Missing: return SettingsRead::NoKey;
        case Load::Failed: return SettingsRead::Failed;
        case Load::Loaded: break;
    }
    const std::string* stored = file::find(contents.values, wanted);
    if (!stored) return SettingsRead::Absent;
    value = *stored;
    return SettingsRead::Found;
}

SettingsRead readSettingNumber(SettingsRoot root, const std::string& key, const std::string& name, int32_t& value,
                               std::string* why) {
    std::string text;
    const SettingsRead result = readSettingText(root, key, name, text, why);
    if (result != SettingsRead::Found) return result;
    return file::parseNumber(text, value) ? SettingsRead::Found : SettingsRead::Absent;
}

bool writeSettingNumbers(SettingsRoot root, const std::string& key, const std::vector<NamedNumber>& values,
                         std::string* why, std::string* note) {
    if (note) note->clear();
    const std::string path = keyFile(root, key, why);
    if (path.empty()) return false;
    for (const NamedNumber& v : values) {
        if (!file::validName(v.name)) {
            say(why, path + ": \"" + v.name + "\" cannot be a name there");
            return false;
        }
    }
    const std::string folder = parentFolder(path);
    if (!makeFolders(folder)) {
        say(why, folder + ": " + openFailureText(errno));
        return false;
    }

    FolderLock lock(folder);
    removeStaleTemporaries(path);
    file::Contents contents;
    if (load(path, contents, why) == Load::Failed) return false;
    if (contents.damaged) {
        const std::string aside = path + ".bad";
        if (!renameFile(path, aside)) {
            say(why, path + ": nothing in it reads, and it cannot be moved aside: " + openFailureText(errno));
            return false;
        }
        if (note) *note = path + ": nothing in it read as settings; moved aside to " + aside;
    }
    for (const NamedNumber& v : values) file::set(contents.values, v.name, std::to_string(v.value));
    std::string reason;
    if (!replaceFile(path, file::text(contents.values), &reason)) {
        say(why, path + ": " + reason);
        return false;
    }
    return true;
}

bool createSettingsKey(SettingsRoot root, const std::string& key, std::string* why) {
    const std::string path = keyFile(root, key, why);
    if (path.empty()) return false;
    if (fileStatus(path).kind != FileKind::Missing) return true;
    const std::string folder = parentFolder(path);
    if (!makeFolders(folder)) {
        say(why, folder + ": " + openFailureText(errno));
        return false;
    }
    FolderLock lock(folder);
    if (fileStatus(path).kind != FileKind::Missing) return true;
    std::string reason;
    if (!replaceFile(path, file::text({}), &reason)) {
        say(why, path + ": " + reason);
        return false;
    }
    return true;
}

}  // namespace platform
