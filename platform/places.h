// Places on this machine: the user's home, configuration and state folders,
// the running program's own file, the current folder, and the environment.
//
// POSIX (platform/posix/posix_places.cpp): the home from $HOME, else the
// user database; the XDG base folders ($XDG_CONFIG_HOME, $XDG_STATE_HOME,
// each only when it is an absolute path, else ~/.config and
// ~/.local/state); the program from /proc/self/exe. A Windows backend
// answers with the user's profile, its roaming and local application data
// folders and the program's module file.
//
// Paths are the program's own strings, as in platform/files.h. The current
// folder belongs to the whole process: change it on the main thread only,
// before other threads start.
#pragma once
#include <string>

namespace platform {

// The user's home folder; "" when none is known.
std::string homeFolder();

// Where the user's settings are kept (POSIX: $XDG_CONFIG_HOME or
// <home>/.config); "" when there is no such place.
std::string userConfigFolder();

// Where programs keep what they write for the user to read later, such as
// logs (POSIX: $XDG_STATE_HOME or <home>/.local/state); "" when none.
std::string userStateFolder();

// The running program's own file, absolute; "" when it cannot be told.
std::string executablePath();

// The process's current folder, absolute; "" when it cannot be told.
std::string currentFolder();

// Makes folder the process's current folder. False when it cannot (the
// current folder stays as it was).
bool changeFolder(const std::string& folder);

// The value of the environment variable name: false when it is not set.
bool environmentValue(const std::string& name, std::string& value);

// Sets the environment variable name for this process and the programs it
// starts from then on.
bool setEnvironmentValue(const std::string& name, const std::string& value);

}  // namespace platform
