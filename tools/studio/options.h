// quillon-studio's command line.
#pragma once
#include <cstdio>
#include <span>
#include <string>

#include "kernel/command_line.h"

struct StudioOptions {
    double at = 0.0;  // where to start, seconds on the production's clock
    int width = 800;  // the window's first size
    int height = 600;
};

// What the studio takes besides --help and --version.
extern const OptionSpec kStudioOptions[3];

// Reads the arguments line has read into options; --part N is turned into
// its part's start from the script's part table. False with the reason in
// error (a usage error).
bool parseStudioOptions(const CommandLine& line, StudioOptions& options, std::string& error);

void printStudioUsage(std::FILE* out);
