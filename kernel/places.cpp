// The rule of kernel/places.h and its application to the process: the
// working folder, the executable's path and the user's state folder
// (platform/places.h) decide where the production is read and the log
// written.
#include "kernel/places.h"

#include <cstdio>
#include <string>

#include "kernel/error.h"
#include "platform/files.h"
#include "platform/places.h"

namespace {

bool holdsProduction(const std::string& folder) {
    // A folder holds the production when the mark path exists as anything but a folder; a folder
    // at that path does not count.
    const platform::FileKind kind = platform::fileStatus(platform::joinPath(folder, kProductionMark)).kind;
    return kind != platform::FileKind::Missing && kind != platform::FileKind::Folder;
}

// Set by noteFailedRun; endWithLogPlace reads it so that a failed run is reported even when the
// program's status is 0.
bool runFailed = false;

}  // namespace

Places choosePlaces(const std::string& workingFolder, const std::string& executable, const std::string& stateFolder) {
    Places places;
    // Two parent steps: /usr/bin/quillon gives /usr, so installed becomes /usr/share/quillon. An
    // executable path without that depth leaves the prefix empty and installed "".
    std::string prefix = platform::parentFolder(platform::parentFolder(executable));
    places.installed = prefix.empty() ? "" : platform::joinPath(prefix, "share/quillon");
    places.stateLogFile = stateFolder.empty() ? "" : platform::joinPath(stateFolder, "quillon/log.txt");
    // The working folder wins first: folder stays empty, so the program stays where it started,
    // and the log is the relative log.txt there.
    if (holdsProduction(workingFolder)) {
        places.logFile = "log.txt";
        return places;
    }
    if (!places.installed.empty() && holdsProduction(places.installed))
        places.folder = places.installed;
    else
        places.found = false;
    if (!places.found)
        places.problem = std::string("no ") + kProductionMark + " in " + workingFolder + ", nor installed in " +
                         (places.installed.empty() ? "(no place known)" : places.installed);
    // Away from the working folder the log goes to the state folder's file, or to a relative
    // log.txt when no state folder is known.
    places.logFile = stateFolder.empty() ? "log.txt" : places.stateLogFile;
    return places;
}

Places findPlaces() {
    return choosePlaces(platform::currentFolder(), platform::executablePath(), platform::userStateFolder());
}

Places settlePlaces() {
    Places places = findPlaces();
    // Only an absolute path gets its folder created; the relative log.txt names the working
    // folder, which already exists.
    if (platform::isAbsolutePath(places.logFile)) platform::makeFolders(platform::parentFolder(places.logFile));
    // The log file and its fallback are set before any message below, so the informational line
    // and any problem reach the chosen file.
    setLogFile(places.logFile.c_str());
    setLogFallback(places.stateLogFile.c_str());
    if (!places.folder.empty()) {
        // A failed change clears found. choosePlaces left problem empty in this case, so it is
        // filled in below.
        if (platform::changeFolder(places.folder))
            logInfo("playing the production installed in %s\r\n", places.folder.c_str());
        else
            places.found = false;
    }
    if (!places.found) {
        if (places.problem.empty()) places.problem = places.folder + ": the folder could not be entered";
        logPrintf("%s\r\n", places.problem.c_str());
    }
    return places;
}

int endWithLogPlace(const char* program, int status) {
    // Silent on success: only a non-zero status or a run marked failed earlier prints the log's
    // place.
    if (status == 0 && !runFailed) return status;
    std::string path = logFile();
    // A relative log path is resolved against the current folder at the end, which is the folder
    // settlePlaces moved into, if any.
    if (!platform::isAbsolutePath(path)) path = platform::joinPath(platform::currentFolder(), path);
    std::fprintf(stderr, "%s: the log of this run is %s\n", program, path.c_str());
    return status;
}

void noteFailedRun() { runFailed = true; }
