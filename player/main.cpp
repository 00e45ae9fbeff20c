// quillon, the player: where to work (kernel/places.h), the Os, the
// player's demo and driver (player/player.h), then the setup dialog and a
// run, until the dialog says stop or a run has played. Takes no arguments
// but --help and --version; the environment only tells where the user's
// folders are.
//
// A run that played ends the program with the status its quit request
// carried (0 for Escape, a quit signal or the production's end; 1 after
// the music's fatal box); a run that could not start is logged and the
// dialog comes back. A dialog that could not be shown (no display), or a
// last run that could not start before the user quit the dialog, ends it
// with 1. Everything is torn down before main returns.
#include <cstdio>

#include "kernel/command_line.h"
#include "kernel/os.h"
#include "kernel/places.h"
#include "platform/quit_signals.h"
#include "player/player.h"

namespace {

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: quillon [--help | --version]\n"
                 "\n"
                 "Plays the Quillon production: a setup dialog first (display mode, bits,\n"
                 "full screen, a log panel), then the music and its effects. Escape ends it.\n"
                 "It plays ./data/ when started in the folder that holds it, else the\n"
                 "installed production, and appends its messages to log.txt there (or to\n"
                 "$XDG_STATE_HOME/quillon/log.txt for the installed one).\n"
                 "\n"
                 "  -h, --help      this text\n"
                 "      --version   the version\n"
                 "\n"
                 "Exit status: 0 when the production ends or is ended; 1 when no display,\n"
                 "no OpenGL or no music could be had; 2 a usage error.\n");
}

int play() {
    Os os;
    ErrorCode r = registerApplication(os);
    if (r != Ok) {
        logPrintf("%s\r\n", errorText(r));
        return r;
    }
    int status = 0;
    bool lastRunFailed = false;
    for (;;) {
        if (!os.setup()) {
            // No dialog could be shown (the quit was not asked for), or the
            // user gave up after a run that could not start.
            if (!os.quitRequested || lastRunFailed) status = 1;
            break;
        }
        r = os.run();
        if (r == Ok) {
            status = os.exitStatus;
            break;
        }
        logPrintf("%s\r\n", errorText(r));
        noteFailedRun();
        lastRunFailed = true;
    }
    unregisterApplication(os);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("quillon", {}, printUsage);
    if (std::optional<int> end = line.read(argc, argv)) return *end;
    if (!line.arguments().empty())
        return line.usageError("unexpected argument '" + line.arguments().front().value + "'");
    settlePlaces();
    // Ctrl-C, SIGTERM and SIGHUP quit the dialog or end the run as Escape
    // does.
    platform::catchQuitSignals();
    return endWithLogPlace("quillon", play());
}
