// quillon-capture's command line.
#pragma once
#include <cstdio>
#include <string>

#include "kernel/command_line.h"

class Script;

struct CaptureOptions {
    bool single = false;   // --at: one frame to one picture
    double from = 0.0;     // seconds on the production's clock
    double to = -1.0;      // negative: to the end of the production
    double fps = 60.0;
    int width = 800;
    int height = 600;
    std::string output;
    bool folder = false;   // -o names a folder: a numbered PNG sequence
    bool picture = false;  // -o names one .png file
    std::string audioCodec;
    bool quiet = false;    // no progress line
    bool sheet = false;    // --sheet: a contact sheet into the one .png file
    double every = 0.0;    // sheet tiles this many seconds apart; 0: one per part
};

// What the capture takes besides --help and --version.
extern const KnownOption kCaptureOptions[10];

// Reads the arguments line has read into options. False with the reason in
// error (a usage error). The output's kind is told from its name: an
// existing folder or a name ending in '/' is a folder, a name ending in
// .png one picture, a video's extension (videoFormat) a video; any other
// name is refused.
bool parseOptions(const CommandLine& line, CaptureOptions& options, std::string& error);

// False with a usage error when the capture would start at or past the
// script's end (its last part), where nothing is drawn.
bool checkCaptureRange(const CaptureOptions& options, const Script& script, std::string& error);

void printUsage(std::FILE* out);
