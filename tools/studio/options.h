// quillon-studio's command line.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "kernel/command_line.h"

class Script;

struct StudioOptions {
    double at = 0.0;     // where to start, seconds on the production's clock
    int32_t part = -1;   // --part N, until placeStudioStart turns it into at
    int width = 800;  // the window's first size
    int height = 600;
};

// What the studio takes besides --help and --version.
extern const KnownOption kStudioOptions[3];

// Reads the arguments line has read into options. False with the reason in
// error (a usage error).
bool parseStudioOptions(const CommandLine& line, StudioOptions& options, std::string& error);
// Settles where the studio starts by the script: --part N becomes its
// part's start, and --at must lie before the production's end (a script
// with no parts has none to check). False with a usage error.
bool placeStudioStart(StudioOptions& options, const Script& script, std::string& error);

void printStudioUsage(std::FILE* out);
