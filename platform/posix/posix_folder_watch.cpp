// FolderWatch on inotify (platform/folder_watch.h).
#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folder_watch.h"

namespace platform {

namespace {
// Editors save by writing in place or by moving a new file over the old one.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
constexpr int kMaxDepth = 8;  // deep enough for any production, and no loop through links
}  // namespace

struct FolderWatch::State {
    int fd = -1;

    ~State() {
        if (fd >= 0) close(fd);
    }

    void watchTree(const std::string& folder, int depth) {
        if (depth >= kMaxDepth) return;
        DIR* dir = opendir(folder.c_str());
        if (!dir) return;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "/" + name;
            // IN_ONLYDIR refuses what is not a folder, so no stat is needed.
            if (inotify_add_watch(fd, path.c_str(), kChanges | IN_ONLYDIR | IN_DONT_FOLLOW) >= 0)
                watchTree(path, depth + 1);
        }
        closedir(dir);
    }
};

FolderWatch::FolderWatch() = default;

FolderWatch::~FolderWatch() = default;

bool FolderWatch::open(const std::string& folder) {
    state_.reset();
    auto state = std::make_unique<State>();
    state->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->fd < 0) return false;
    if (inotify_add_watch(state->fd, folder.c_str(), kChanges | IN_ONLYDIR) < 0) return false;
    state->watchTree(folder, 0);
    state_ = std::move(state);
    return true;
}

bool FolderWatch::changed() {
    if (!state_) return false;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(state_->fd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return any;  // EAGAIN: nothing more for now
    }
}

}  // namespace platform
