// FolderWatch on inotify (see folder_watch.h).
#include "platform/folder_watch.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
// Editors save by writing in place or by moving a new file over the old one.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
constexpr int kMaxDepth = 8;  // deep enough for any production, and no loop through links
}  // namespace

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) close(fd_);
}

bool FolderWatch::open(const std::string& folder) {
    if (fd_ >= 0) close(fd_);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    if (inotify_add_watch(fd_, folder.c_str(), kChanges | IN_ONLYDIR) < 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    watchTree(folder, 0);
    return true;
}

void FolderWatch::watchTree(const std::string& folder, int depth) {
    if (depth >= kMaxDepth) return;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        // IN_ONLYDIR refuses what is not a folder, so no stat is needed.
        if (inotify_add_watch(fd_, path.c_str(), kChanges | IN_ONLYDIR | IN_DONT_FOLLOW) >= 0)
            watchTree(path, depth + 1);
    }
    closedir(dir);
}

bool FolderWatch::changed() {
    if (fd_ < 0) return false;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return any;  // EAGAIN: nothing more for now
    }
}

}  // namespace platform
