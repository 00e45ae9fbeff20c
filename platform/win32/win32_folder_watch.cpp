// The folder watch on Windows (platform/folder_watch.h): one change
// notification of the system on the whole tree (files and folders named,
// written, resized), polled without waiting.
#include <windows.h>

#include "platform/folder_watch.h"
#include "platform/win32/win32_text.h"

namespace platform {

struct FolderWatch::State {
    HANDLE notification = INVALID_HANDLE_VALUE;
    ~State() {
        if (notification != INVALID_HANDLE_VALUE) FindCloseChangeNotification(notification);
    }
};

FolderWatch::FolderWatch() = default;
FolderWatch::~FolderWatch() = default;

bool FolderWatch::open(const std::string& folder) {
    state_.reset();
    HANDLE h = FindFirstChangeNotificationW(wideText(folder).c_str(), TRUE,
                                            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
    if (h == INVALID_HANDLE_VALUE) return false;
    state_ = std::make_unique<State>();
    state_->notification = h;
    return true;
}

bool FolderWatch::changed() {
    if (!state_) return false;
    bool any = false;
    // Every change since the last call counts once.
    for (int i = 0; i < 64 && WaitForSingleObject(state_->notification, 0) == WAIT_OBJECT_0; ++i) {
        any = true;
        if (!FindNextChangeNotification(state_->notification)) break;
    }
    return any;
}

}  // namespace platform
