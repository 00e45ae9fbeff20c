// Tells whether anything under a folder changed: a file written, added,
// removed or moved in, in the folder or any folder below it.
//
// Linux: one inotify descriptor, non-blocking, polled between frames. The
// folders are listed when the watch opens; a folder made later is not
// watched, but making it counts as a change.
#pragma once
#include <string>

namespace platform {

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching `folder` and every folder below it. False when the
    // folder cannot be watched (then changed() is always false).
    bool open(const std::string& folder);

    // True when something changed since the last call; never waits.
    bool changed();

private:
    void watchTree(const std::string& folder, int depth);
    int fd_ = -1;
};

}  // namespace platform
