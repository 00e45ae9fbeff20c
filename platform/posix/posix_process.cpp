// Threads and programs on POSIX (platform/process.h): POSIX threads, a
// started program collected by a thread of its own, the video through the
// shell's ffplay.
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/process.h"

// environ is the process environment, handed unchanged to every program spawned below.
extern char** environ;

namespace platform {

// The handle that startThread allocates and killThread deletes; it carries only the POSIX thread
// id.
struct Thread {
    pthread_t id;
};

namespace {

// Collects a started program once it ends, so that it leaves no zombie.
void* reap(void* parameter) {
    // The child's pid arrives packed into the thread parameter as an intptr_t, the reverse of the
    // cast in startProgram.
    auto pid = pid_t(reinterpret_cast<intptr_t>(parameter));
    int status = 0;
    // waitpid is retried only when a signal interrupts it; any other failure ends the thread at
    // once.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

}  // namespace

// The third argument, the priority, is unused here.
Thread* startThread(ThreadProcedure procedure, void* parameter, int) {
    if (!procedure) return nullptr;
    auto* thread = new (std::nothrow) Thread;
    if (!thread) return nullptr;
    if (pthread_create(&thread->id, nullptr, procedure, parameter) != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void killThread(Thread* thread) {
    if (!thread) return;
    // Cancel only requests the end; detaching lets the system free the thread when it actually
    // stops, so the handle can be deleted at once without a join.
    pthread_cancel(thread->id);
    pthread_detach(thread->id);
    delete thread;
}

bool startProgram(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    // argv needs mutable char pointers, so the words are copied, and the copies must live until
    // posix_spawnp returns.
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    pthread_t reaper;
    // Each started program gets one detached thread that waits for it; the result reports only
    // whether the spawn itself succeeded.
    if (pthread_create(&reaper, nullptr, reap, reinterpret_cast<void*>(intptr_t(pid))) == 0) pthread_detach(reaper);
    return true;
}

const char* defaultBrowserCommand() { return "xdg-open"; }

void playVideo(const std::string& file) {
    const std::string command = "ffplay -loglevel quiet -autoexit -fs " + file;
    int status = std::system(command.c_str());
    (void)status;
}

// A fed program's inputs are pipes: the program's ends become its
// descriptors 3, 4, ... and are named "/dev/fd/N".
struct FedProgram {
    std::vector<int> readEnds, writeEnds;
    pid_t pid = -1;
};

namespace {

// Resetting to -1 makes a repeated close do nothing, which closeProgramInput and endFedProgram
// rely on.
void closeDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

FedProgram* prepareFedProgram(int count, std::vector<std::string>& names, std::string* why) {
    auto* program = new FedProgram;
    names.clear();
    for (int i = 0; i < count; ++i) {
        int ends[2];
        // Both ends are close-on-exec, so no write end reaches the child; a read end reaches it
        // only through the dup2 in startFedProgram.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            if (why) *why = std::string("pipe: ") + std::strerror(errno);
            endFedProgram(program);
            return nullptr;
        }
        // The program's end moves above the descriptors it is given, so that
        // each dup2 in the child really copies (and drops close-on-exec).
        int high = fcntl(ends[0], F_DUPFD_CLOEXEC, 3 + count);
        // With count 2, high is 5 or above, so the dup2 onto 3 and 4 never meets a source already
        // equal to its target.
        if (high >= 0) {
            ::close(ends[0]);
            ends[0] = high;
        }
        program->readEnds.push_back(ends[0]);
        program->writeEnds.push_back(ends[1]);
        // Input i is opened as /dev/fd/(3+i), the same number startFedProgram dup2s its read end
        // onto.
        names.push_back("/dev/fd/" + std::to_string(3 + i));
    }
    return program;
}

bool startFedProgram(FedProgram* program, const std::vector<std::string>& words, std::string* why, bool* missing) {
    if (missing) *missing = false;
    // A pid above zero means the program has already started, so a second start is refused.
    if (!program || words.empty() || program->pid > 0) {
        if (why) *why = "nothing to start";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (size_t i = 0; i < program->readEnds.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, program->readEnds[i], int(3 + i));
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 makes the child the leader of a new group, apart from this process's group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    // posix_spawnp returns the error number itself instead of setting errno, so r feeds the
    // messages below.
    int r = posix_spawnp(&program->pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The read ends are closed here whether or not the spawn worked, leaving the child as their
    // only holder: the program sees end of input once a write end closes, and a write to a program
    // that has gone fails instead of waiting.
    for (int& fd : program->readEnds) closeDescriptor(fd);
    if (r != 0) {
        program->pid = -1;
        if (missing) *missing = r == ENOENT;
        if (why) *why = r == ENOENT ? words[0] + " is not on the search path (PATH)" : std::strerror(r);
        return false;
    }
    return true;
}

bool writeToProgram(FedProgram* program, int input, const void* bytes, size_t size, std::string* why) {
    if (!program || input < 0 || size_t(input) >= program->writeEnds.size() || program->writeEnds[input] < 0) {
        if (why) *why = "no such input";
        return false;
    }
    const int fd = program->writeEnds[input];
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t done = 0;
    while (done < size) {
        // A vanished reader is EPIPE where SIGPIPE is ignored (the capture does).
        ssize_t n = ::write(fd, at + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is treated as EIO so the loop cannot spin without progress;
        // partial writes just advance done.
        if (n <= 0) {
            if (why) *why = std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void closeProgramInput(FedProgram* program, int input) {
    if (program && input >= 0 && size_t(input) < program->writeEnds.size()) closeDescriptor(program->writeEnds[input]);
}

int endFedProgram(FedProgram* program) {
    if (!program) return -1;
    for (int& fd : program->readEnds) closeDescriptor(fd);
    // The write ends close before the wait so the program sees every input end; a program still
    // reading would otherwise never exit and waitpid would block.
    for (int& fd : program->writeEnds) closeDescriptor(fd);
    int result = -1;
    if (program->pid > 0) {
        int status = 0;
        while (waitpid(program->pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program ended by signal 15 gives 128 + 15 = 143.
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    delete program;
    return result;
}

uint32_t processId() { return uint32_t(getpid()); }

}  // namespace platform
