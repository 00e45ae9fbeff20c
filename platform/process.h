// This process's threads and the other programs it starts.
//
// Threads: startThread runs a procedure on a new thread at once;
// killThread ends it. On POSIX the end comes at the thread's next
// cancellation point (a sleep, a wait, a read: nowhere else can a thread be
// stopped safely), and the priority is ignored: threads of the ordinary
// scheduling class share one. A Windows backend ends the thread at once and
// gives it the priority asked for (the system's own numbers).
//
// Programs: startProgram starts a program with its arguments as separate
// words, never through a command interpreter, so nothing in an argument is
// interpreted; it does not wait, and the program is collected when it ends
// (it leaves nothing behind). playVideo shows a video file with the
// system's media player, full screen, and waits until it ends.
//
// Any thread may call these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Thread;  // a started thread, until killThread
using ThreadProcedure = void* (*)(void* parameter);

// Null when no thread could be started (or procedure is null).
Thread* startThread(ThreadProcedure procedure, void* parameter, int priority);
// Ends the thread (see above) and releases the handle; a thread that has
// already returned is only released. Null does nothing.
void killThread(Thread* thread);

// words[0] names the program (found on the search path when it holds no
// folder), the rest are its arguments. False when it could not be started.
bool startProgram(const std::vector<std::string>& words);

// The command the system opens web addresses with, when the user has named
// none ("xdg-open" on POSIX).
const char* defaultBrowserCommand();

// Plays file with the system's media player, full screen, and returns once
// the player has ended.
void playVideo(const std::string& file);

// This process's number, as the system tells it.
uint32_t processId();

}  // namespace platform
