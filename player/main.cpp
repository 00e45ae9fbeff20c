// quillon, the player: where to work (kernel/places.h), the Os, the
// player's demo and driver (player/player.h), then the setup dialog and a
// run, until the dialog says stop or a run has played. Reads no arguments;
// the environment only tells where the user's folders are.
//
// A run that played ends the program with the status its quit request
// carried (0 for Escape, a quit signal or the production's end; 1 after
// the music's fatal box); a run that could not start is logged and the
// dialog comes back. Everything is torn down before main returns.
#include "kernel/os.h"
#include "kernel/places.h"
#include "platform/quit_signals.h"
#include "player/player.h"

namespace {

int play() {
    Os os;
    ErrorCode r = registerApplication(os);
    if (r != Ok) {
        logPrintf("%s\r\n", errorText(r));
        return r;
    }
    int status = 0;
    while (os.setup()) {
        r = os.run();
        if (r == Ok) {
            status = os.exitStatus;
            break;
        }
        logPrintf("%s\r\n", errorText(r));
        noteFailedRun();
    }
    unregisterApplication(os);
    return status;
}

}  // namespace

int main() {
    settlePlaces();
    // Ctrl-C, SIGTERM and SIGHUP quit the dialog or end the run as Escape
    // does.
    platform::catchQuitSignals();
    return endWithLogPlace("quillon", play());
}
