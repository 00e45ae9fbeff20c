// Tells whether anything under a folder changed: a file written, added,
// removed or moved in, in the folder or any folder below it.
//
// Linux (platform/posix/posix_folder_watch.cpp): one inotify descriptor,
// non-blocking, polled between frames. The folders are listed when the
// watch opens; a folder made later is not watched, but making it counts as
// a change. A Windows backend watches the tree with the system's change
// notifications. Main thread.
#pragma once
#include <memory>
#include <string>

namespace platform {

class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching `folder` and every folder below it. False when the
    // folder cannot be watched (then changed() is always false).
    bool open(const std::string& folder);

    // True when something changed since the last call; never waits.
    bool changed();

    struct State;  // the backend's own

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
