// quillon-studio's command line.
#pragma once
#include <cstdio>
#include <string>

struct StudioOptions {
    bool help = false;
    double at = 0.0;  // where to start, seconds on the production's clock
    int width = 800;  // the window's first size
    int height = 600;
};

// Reads argv into options; --part N is turned into its part's start from
// the script's part table. False with the reason in error (a usage error).
bool parseStudioOptions(int argc, char** argv, StudioOptions& options, std::string& error);

void printStudioUsage(std::FILE* out);
