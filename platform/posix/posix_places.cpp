// Places on POSIX (platform/places.h): the XDG base folders, the home from
// $HOME or the user database, the program from /proc/self/exe.
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/places.h"

namespace platform {

namespace {

// An XDG folder variable counts only when it holds an absolute path.
std::string baseFolder(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    std::string home = homeFolder();
    return home.empty() ? "" : joinPath(home, belowHome);
}

}  // namespace

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string userConfigFolder() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

std::string userStateFolder() { return baseFolder("XDG_STATE_HOME", ".local/state"); }

std::string executablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = '\0';
    return buffer;
}

std::string currentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

bool changeFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

bool environmentValue(const std::string& name, std::string& value) {
    const char* text = std::getenv(name.c_str());
    if (!text) return false;
    value = text;
    return true;
}

bool setEnvironmentValue(const std::string& name, const std::string& value) {
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace platform
