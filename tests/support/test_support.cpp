/*
 * Process and directory helpers for the tests. TempDir moves the working directory into a fresh
 * directory made by mkdtemp, and back again when it is destroyed. runChild forks, gathers the
 * child's stdout and stderr through one pipe, and reports how the child ended. startProgram runs
 * an executable from buildDir() in the background with its output sent to files, and the pid it
 * returns must be passed to waitProgram to collect the status. sourceDir and buildDir prefer
 * environment variables over the compiled-in paths.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

TempDir::TempDir() {
    // Saved before changing directory so the destructor can return to it.
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
    // mkdtemp overwrites XXXXXX inside the string's own buffer; without a directory there is
    // nowhere to run, so it aborts.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // Leaves the directory before removing it; the error_code overload keeps remove_all from
    // throwing out of a destructor.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ChildResult runChild(const std::function<void()>& fn) {
    ChildResult result;
    int pipeFds[2];
    // A failed pipe returns the defaults: exited false, status -1.
    if (pipe(pipeFds) != 0) return result;
    // Flushed before fork so output still buffered is not written twice, once by each process.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        fn();
        // _exit does not flush stdio, so flush first; _exit also skips the exit handlers and
        // static destructors of the parent's copied state.
        std::fflush(nullptr);
        _exit(0);
    }
    // The parent closes its write end so read reaches end of file once the child's copies close.
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // Reaped only after the pipe is drained, so a child that fills the pipe cannot block forever.
    waitpid(pid, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}

int startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outFile,
                 const std::string& errFile, const std::function<void()>& setUp) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // setUp runs before the files are opened, so relative file names resolve against whatever
        // directory setUp leaves.
        if (setUp) setUp();
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // One descriptor for both streams when the names match, instead of two truncating opens of
        // the same file.
        const int err = errFile == outFile ? out : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<std::string> words = {buildDir() + "/" + program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails.
        _exit(127);
    }
    return int(pid);
}

int waitProgram(int pid) {
    int status = 0;
    if (waitpid(pid_t(pid), &status, 0) < 0) return -1;
    // -1 when waitpid fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string sourceDir() {
    const char* d = std::getenv("QUILLON_SOURCE_DIR");
    return d ? d : QUILLON_SOURCE_DIR_DEFAULT;
}

std::string buildDir() {
    const char* d = std::getenv("QUILLON_BUILD_DIR");
    return d ? d : QUILLON_BUILD_DIR_DEFAULT;
}

}  // namespace test
