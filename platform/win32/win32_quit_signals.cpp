// Quit requests on Windows (platform/quit_signals.h): Ctrl-C, Ctrl-Break and
// the closing of the console window, through the console's handler. The
// handler runs on a thread of its own: it sets the flag and, for the
// console's closing (after which the system ends the process anyway), gives
// the program's teardown a few seconds. A process started with Ctrl-C
// ignored is never told of it, as the system does not pass it on.
#include <windows.h>

#include <atomic>

#include "platform/quit_signals.h"

namespace platform {

namespace {

std::atomic<bool> requested{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            // A second request ends the process the system's way.
            if (requested.exchange(true)) return FALSE;
            if (event == CTRL_CLOSE_EVENT) Sleep(4000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void catchQuitSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool quitSignalled() { return requested.load(); }

}  // namespace platform
