// Quit requests from outside the program: SIGTERM, SIGINT (Ctrl-C) and
// SIGHUP on POSIX; a Windows backend takes Ctrl-C, Ctrl-Break and the
// console's close the same way.
//
// Once caught, the first request only sets a flag that the program's loops
// read (the window layer hands it out as its QuitRequest message, the
// kernel's run loop ends on it), so the program ends as if told to: its
// teardown runs. A second request after that ends the process the
// system's default way, for a program that does not get round to quitting.
// Signals the process was started with ignored (nohup, a background job)
// stay ignored.
#pragma once

namespace platform {

// From now on the quit signals no longer end the process at once.
void catchQuitSignals();

// True once a quit signal has arrived (after catchQuitSignals).
bool quitSignalled();

}  // namespace platform
