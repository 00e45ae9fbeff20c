// The entry point: where to work (kernel/places.h), the Os, the application
// side's registration, then setup and run until setup says stop. Reads no
// arguments; the environment only tells where the user's folders are.
#include "kernel/os.h"
#include "kernel/places.h"
#include "platform/quit_signals.h"
#include "platform/window.h"

int main() {
    settlePlaces();
    tellLogPlaceOnFailure("quillon");
    // Ctrl-C, SIGTERM and SIGHUP quit the dialog or end the run as Escape
    // does, through the message loops.
    platform::catchQuitSignals();
    Os os;
    ErrorCode r = registerApplication(os);
    if (r != Ok) {
        logPrintf("%s\r\n", errorText(r));
        return r;
    }
    while (os.setup()) {
        r = os.run();
        if (r != Ok) {
            logPrintf("%s\r\n", errorText(r));
            noteFailedRun();
        }
    }
    unregisterApplication(os);
    return 0;
}
