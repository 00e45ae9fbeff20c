// The studio's overlay: lines of text drawn over the finished picture in
// the tools' bitmap font (tools/common/bitmap_font.h), laid out to fit the
// window, whatever its size: the status line (the time, the part, the frame
// rate and the frame time) when asked for, and a line for every file that
// does not load, with its reason, until it is mended.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fx/registry.h"

// The status line, e.g. "t 45.02 s  part 16  60 fps  16.7 ms  paused".
std::string overlayText(double seconds, int32_t part, double fps, double frameMs, bool paused, bool looping);

// A broken file's line: "<path>: <reason>".
std::string brokenFileText(const BrokenFile& file);

struct OverlayLine {
    std::string text;
    bool warning = false;  // a broken file: drawn on red
};

// The lines as they fit a width x height window: every font pixel scale x
// scale screen pixels (1 up to 400x300, 2 up to 1200x900, then 3), a line
// too long for the width wrapped (at a space or a slash where one is near),
// and the lines beyond the window's height left out but for one that says
// how many ("(3 more)"). No lines for a window with no room at all.
struct OverlayLayout {
    int scale = 1;
    std::vector<OverlayLine> lines;
};
OverlayLayout layoutOverlay(const std::vector<OverlayLine>& lines, int width, int height);

// The pixels around the text and between lines, in font pixels.
constexpr int kOverlayMargin = 2;
// One line's height in font pixels.
constexpr int kOverlayLineHeight = 8 + 2;

// Draws the layout at the window's top left, each line on a dark strip;
// leaves the GL state as it found it.
void drawOverlay(const OverlayLayout& layout, int width, int height);
