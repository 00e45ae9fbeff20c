// Quit signals on POSIX (platform/quit_signals.h): SIGTERM, SIGINT and
// SIGHUP set a flag; a second one takes the signal's default way.
#include <signal.h>

#include <csignal>
#include <initializer_list>

#include "platform/quit_signals.h"

namespace platform {

namespace {

volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int signal) {
    if (quitSignal) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    quitSignal = signal;
}

}  // namespace

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

bool quitSignalled() { return quitSignal != 0; }

}  // namespace platform
