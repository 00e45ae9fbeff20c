// Where the program reads its production and writes its log: one rule for
// the player and for the tools that play or read the production.
//
// Started in a folder that holds the production (its data/ holds the music,
// the one file without which nothing plays), the program works there, as a
// maker's checkout expects: the script's "./data/..." files are read from
// that folder and log.txt is appended in it. Started anywhere else (from the
// desktop's menu, from a home folder that may well have a data/ of its own),
// it works in the installed production's folder, <prefix>/share/quillon
// beside the executable's <prefix>/bin, so that the same "./data/..." names
// find the installed files, and the log goes where the user can write: the
// user's state folder (platform::userStateFolder: $XDG_STATE_HOME, or
// ~/.local/state) holds quillon/log.txt. Settings are not concerned: they
// live in the user's configuration folder either way.
#pragma once
#include <string>

// The file whose presence marks a folder as holding the production (the
// script's music, "./data/qv3.mp3").
inline constexpr char kProductionMark[] = "data/qv3.mp3";

struct Places {
    std::string folder;     // the folder to work in; empty: stay where started
    std::string logFile;    // "log.txt" in the working folder, or an absolute path
    std::string stateLogFile;  // the log's place in the user's state folder ("" when unknown),
                               // where it goes when logFile cannot be written
    std::string installed;  // the installed production's folder looked for beside the executable
    bool found = true;      // false: neither the working folder nor the installation holds it
    std::string problem;    // when not found, what is wrong: "no data/qv3.mp3 in <folder>, nor installed in <folder>"
};

// The rule alone, from the working folder, the executable's path and the
// user's state folder ("" when there is none).
Places choosePlaces(const std::string& workingFolder, const std::string& executable, const std::string& stateFolder);

// The rule for this process (its working folder, its executable and the
// user's state folder, as platform/places.h tells them), not applied.
Places findPlaces();

// Applies the rule to this process: changes into the production's folder,
// points the log at its file (making its folder) and returns the choice.
// Away from the working folder the log says which production it plays, or,
// when none is found, where it was looked for.
Places settlePlaces();

// The end of a program: returns status, after telling the terminal where
// its log is when status is not 0 or a run failed (noteFailedRun):
// "<program>: the log of this run is <absolute path>". Every program that
// settled its places ends through it (its main returns what this returns).
int endWithLogPlace(const char* program, int status);
void noteFailedRun();
