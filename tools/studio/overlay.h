// The studio's one-line overlay: the time, the part, the frame rate and the
// frame time, in a small bitmap font of its own (3x5 pixels a character),
// drawn over the finished picture.
#pragma once
#include <cstdint>
#include <string>

// The overlay's line, e.g. "t 45.02 s  part 16  60 fps  16.7 ms  paused".
std::string overlayText(double seconds, int32_t part, double fps, double frameMs, bool paused, bool looping);

// The glyph of c as five rows of three bits (bit 2 the left pixel); false
// for a character the font lacks (it is drawn as a blank).
bool overlayGlyph(char c, uint8_t rows[5]);

// Draws text at the window's top left on a dark strip, every font pixel
// scale x scale screen pixels; leaves the GL state as it found it.
void drawOverlay(const std::string& text, int width, int height, int scale);
