// The thread's message queue on Win32 (see win32_messages.h).
#include "platform/win32/win32_messages.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<HWND> dialogs;

}  // namespace

void addDialogWindow(void* window) { dialogs.push_back(static_cast<HWND>(window)); }

void removeDialogWindow(void* window) {
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), static_cast<HWND>(window)), dialogs.end());
}

bool pumpThreadMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    // Nothing here posts the system's quit message; should a library do
    // so, it is not ours to end a loop with, and dispatching it does nothing.
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && std::find(dialogs.begin(), dialogs.end(), root) != dialogs.end() && IsDialogMessageW(root, &message))
        return true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

void pumpThreadMessages() {
    while (pumpThreadMessage()) {
    }
}

}  // namespace platform
