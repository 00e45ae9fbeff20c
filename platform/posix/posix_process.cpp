// Threads and programs on POSIX (platform/process.h): POSIX threads, a
// started program collected by a thread of its own, the video through the
// shell's ffplay.
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/process.h"

extern char** environ;

namespace platform {

struct Thread {
    pthread_t id;
};

namespace {

// Collects a started program once it ends, so that it leaves no zombie.
void* reap(void* parameter) {
    auto pid = pid_t(reinterpret_cast<intptr_t>(parameter));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

}  // namespace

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
    pthread_cancel(thread->id);
    pthread_detach(thread->id);
    delete thread;
}

bool startProgram(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    pthread_t reaper;
    if (pthread_create(&reaper, nullptr, reap, reinterpret_cast<void*>(intptr_t(pid))) == 0) pthread_detach(reaper);
    return true;
}

const char* defaultBrowserCommand() { return "xdg-open"; }

void playVideo(const std::string& file) {
    const std::string command = "ffplay -loglevel quiet -autoexit -fs " + file;
    int status = std::system(command.c_str());
    (void)status;
}

uint32_t processId() { return uint32_t(getpid()); }

}  // namespace platform
