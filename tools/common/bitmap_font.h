// A small bitmap font of our own for the tools' text drawn into pictures
// (the capture's sheet labels, the studio's overlay): every printable ASCII
// character in a 5 x 8 pixel cell, capitals and digits 7 pixels tall, a
// row below for descenders, 6 pixels from one character to the next.
#pragma once
#include <cstdint>

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 8;
constexpr int kGlyphAdvance = 6;

// The rows of c, top first, bit 4 the leftmost pixel. A character outside
// printable ASCII has the glyph of '?'.
const uint8_t* glyphRows(char c);
