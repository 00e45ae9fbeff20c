// The rule of kernel/places.h and its application to the process: the
// working folder, the executable's path (/proc/self/exe) and the user's
// state folder decide where the production is read and the log written.
#include "kernel/places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/error.h"

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder part of a path ("/usr/bin/quillon" -> "/usr/bin"); "" for a bare name.
std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool holdsProduction(const std::string& folder) {
    struct stat info {};
    return stat(joined(folder, kProductionMark).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Makes every missing folder of path, each only for its owner, as the user's
// state folders are meant to be.
bool makeFolders(const std::string& path) {
    if (path.empty() || isFolder(path)) return !path.empty();
    std::string parent = parentOf(path);
    if (!parent.empty() && parent != path && !makeFolders(parent)) return false;
    return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && isFolder(path));
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string currentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

std::string executablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = '\0';
    return buffer;
}

const char* programName = "quillon";
bool runFailed = false;

void tellOnExit(int status, void*) {
    if (status == 0 && !runFailed) return;
    std::string path = logFile();
    if (path[0] != '/') path = joined(currentFolder(), path.c_str());
    std::fprintf(stderr, "%s: the log of this run is %s\n", programName, path.c_str());
}

}  // namespace

Places choosePlaces(const std::string& workingFolder, const std::string& executable, const char* stateHome,
                    const char* home) {
    Places places;
    std::string prefix = parentOf(parentOf(executable));
    places.installed = prefix.empty() ? "" : joined(prefix, "share/quillon");
    if (holdsProduction(workingFolder)) {
        places.logFile = "log.txt";
        return places;
    }
    if (!places.installed.empty() && holdsProduction(places.installed))
        places.folder = places.installed;
    else
        places.found = false;

    std::string state;
    if (stateHome && stateHome[0] == '/') state = stateHome;
    else if (home && home[0] == '/') state = joined(home, ".local/state");
    places.logFile = state.empty() ? "log.txt" : joined(state, "quillon/log.txt");
    return places;
}

Places findPlaces() {
    std::string home = homeFolder();
    return choosePlaces(currentFolder(), executablePath(), std::getenv("XDG_STATE_HOME"),
                        home.empty() ? nullptr : home.c_str());
}

Places settlePlaces() {
    std::string here = currentFolder();
    Places places = findPlaces();
    if (places.logFile[0] == '/') makeFolders(parentOf(places.logFile));
    setLogFile(places.logFile.c_str());
    if (!places.folder.empty()) {
        if (chdir(places.folder.c_str()) == 0)
            logPrintf("playing the production installed in %s\r\n", places.folder.c_str());
        else
            places.found = false;
    }
    if (!places.found)
        logPrintf("no %s in %s, nor installed in %s\r\n", kProductionMark, here.c_str(),
                  places.installed.empty() ? "(no place known)" : places.installed.c_str());
    return places;
}

void tellLogPlaceOnFailure(const char* program) {
    static bool registered = false;
    programName = program;
    if (!registered) registered = on_exit(tellOnExit, nullptr) == 0;
}

void noteFailedRun() { runFailed = true; }
