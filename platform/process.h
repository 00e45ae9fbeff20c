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
// Fed programs: a program started with input streams of its own, which it
// opens by the names it is given in its words, for a program such as a
// video encoder that reads several inputs at once. POSIX hands it pipes as
// "/dev/fd/3", "/dev/fd/4", ...; Windows, which passes only one pipe as a
// standard stream, named pipes "\\.\pipe\quillon-<process>-<n>" that the
// program opens as files. Its standard streams are this process's.
//
//   std::vector<std::string> inputs;
//   platform::FedProgram* p = platform::prepareFedProgram(2, inputs, &why);
//   platform::startFedProgram(p, {"ffmpeg", "-i", inputs[0], "-i", inputs[1], "out.mp4"}, &why);
//   platform::writeToProgram(p, 0, bytes, size, &why);  // a thread an input
//   platform::closeProgramInput(p, 0);
//   int status = platform::endFedProgram(p);
//
// Any thread may call these.
#pragma once
#include <cstddef>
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

struct FedProgram;  // a program with its inputs, until endFedProgram
// Makes count inputs for a program not started yet; names receives what
// the program opens each by. Null with *why when they could not be made.
FedProgram* prepareFedProgram(int count, std::vector<std::string>& names, std::string* why = nullptr);
// Starts words (as startProgram) with the inputs; it ends when they are
// closed and it has read them. False with *why when it could not start;
// *missing is then true when no such program was found (not on the search
// path). The program gets its own process group: a Ctrl-C in the terminal
// is the starting program's to handle.
bool startFedProgram(FedProgram* program, const std::vector<std::string>& words, std::string* why = nullptr,
                     bool* missing = nullptr);
// Writes all of size bytes to one input, waiting while the program does not
// read; the first write waits until the program has opened the input. False
// with *why when the program has gone (or closed the input). One thread at
// a time per input; different inputs may be written at once.
bool writeToProgram(FedProgram* program, int input, const void* bytes, size_t size, std::string* why = nullptr);
// Tells the program that an input has ended. Closing twice does nothing.
void closeProgramInput(FedProgram* program, int input);
// Closes what is still open, waits for the program to end and releases
// everything: its exit status, 128 + the signal that ended it on POSIX, -1
// when it never started. Null gives -1.
int endFedProgram(FedProgram* program);

// This process's number, as the system tells it.
uint32_t processId();

}  // namespace platform
