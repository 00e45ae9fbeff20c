// quillon-studio's command line and its help.
#include "tools/studio/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/script.h"

const KnownOption kStudioOptions[] = {
    {"--at", nullptr, true},
    {"--part", nullptr, true},
    {"--size", nullptr, true},
};

// Checks each command-line argument in order and stops at the first bad one, leaving its message
// in error; options keeps the values set before it. An operand is refused before its name is
// looked at, and any named argument other than --at or --part is read as --size.
bool parseStudioOptions(const CommandLine& line, StudioOptions& options, std::string& error) {
    // Set by either --at or --part, so a second start is refused whatever its kind: "--at 3 --at
    // 4" fails just as "--at 3 --part 2" does.
    bool placed = false;
    for (const Argument& a : line.arguments()) {
        const char* value = a.value.c_str();
        if (a.isOperand()) {
            error = "unexpected argument '" + a.value + "'";
            return false;
        }
        if ((a.name == "--at" || a.name == "--part") && placed) {
            error = "--at and --part name the start once between them";
            return false;
        }
        if (a.name == "--at") {
            // An absent or unreadable number becomes -1, so "--at abc" fails the same test as
            // "--at -2".
            const double seconds = numberValue(a.value).value_or(-1.0);
            if (seconds < 0) {
                error = std::string("--at wants seconds from 0 on, not '") + value + "'";
                return false;
            }
            options.at = seconds;
            placed = true;
        } else if (a.name == "--part") {
            const double n = numberValue(a.value).value_or(-1.0);
            // Whole numbers from 0 to 999999 only, which keeps the int32_t cast below in range:
            // "2.5" fails the floor test and "1e6" the bound.
            if (n != std::floor(n) || n < 0 || n >= 1e6) {
                error = std::string("--part wants the number of a part in the production, not '") + value + "'";
                return false;
            }
            options.part = int32_t(n);
            placed = true;
        } else {
            int w = 0, h = 0;
            // Each side must lie from 16 to 16384: "800x600" passes, "8x600" fails on its width.
            if (!sizeValue(a.value, w, h) || w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = std::string("--size wants WIDTHxHEIGHT in pixels, not '") + value + "'";
                return false;
            }
            options.width = w;
            options.height = h;
        }
    }
    return true;
}

// Runs once the script has been read, since a part number only means something in it: --part is
// turned into the seconds where that part starts, and --at is checked against the production's
// end.
bool placeStudioStart(StudioOptions& options, const Script& script, std::string& error) {
    if (options.part >= 0) {
        // A negative start time is taken as a part the script does not have.
        const float start = script.partTime(options.part);
        // The last part ends the production: there is nothing to show from it.
        if (start < 0 || options.part == script.lastPart()) {
            error = "--part wants the number of a part in the production, not '" + std::to_string(options.part) + "'";
            return false;
        }
        options.at = double(start);
        return true;
    }
    // An empty script skips the end check, so any --at from 0 on is accepted while nothing plays.
    const double end = double(script.end());
    // The end itself is refused too: with an end of 120 s, "--at 120" fails and "--at 119.9"
    // passes.
    if (!script.empty() && options.at >= end) {
        char text[120];
        // Longer text is cut to fit the 120-byte buffer rather than overrunning it.
        std::snprintf(text, sizeof text, "--at %g is past the production's end at %.1f s", options.at, end);
        error = text;
        return false;
    }
    return true;
}

// The whole help goes to out in one write; the keys listed match those StudioControls handles.
void printStudioUsage(std::FILE* out) {
    std::fprintf(out,
        "usage: quillon-studio [--at SECONDS | --part N] [--size WxH]\n"
        "\n"
        "The production in a window you can resize, with its music, for making it:\n"
        "no setup dialog, and keys to move about in it. It reads the production and\n"
        "writes its log where the player does: the folder it is started in when that\n"
        "holds data/, else the installed production. The picture at a time is the\n"
        "one playing from the start shows there, however you got to it.\n"
        "\n"
        "  --at SECONDS    start at that time (default 0)\n"
        "  --part N        start where part N starts\n"
        "  --size WxH      the window's first size in pixels (default 800x600)\n"
        "  -h, --help      this text\n"
        "      --version   the version\n"
        "\n"
        "Keys:\n"
        "  Space           pause and resume, music too\n"
        "  Left, Right     one second back or forward; with Shift ten\n"
        "  Page Up         the previous part's start\n"
        "  Page Down       the next part's start\n"
        "  Home            the beginning\n"
        "  L               loop the part playing (again: stop looping)\n"
        "  Tab             show or hide a line with the time, the part, the frames\n"
        "                  per second and the milliseconds a frame's work takes\n"
        "  R               read the script and every picture, 3DS scene and spline\n"
        "                  path from data/ again and go on at the same time (a file\n"
        "                  that fails is logged); saving a file under data/ does the\n"
        "                  same by itself. A script with mistakes shows the first at\n"
        "                  the top of the window and every one in the log, and the\n"
        "                  last script that read well plays on\n"
        "  Escape          quit\n"
        "\n"
        "After every jump the music plays from the new time. A jump back builds the\n"
        "production afresh from data/ and goes forward to the time, so it takes as\n"
        "long as loading does.\n"
        "\n"
        "A file that does not load stops nothing: its effects are left out, it is\n"
        "named with the reason on stderr and in the log at once, and on a red line\n"
        "over the picture until it loads again.\n");
}
