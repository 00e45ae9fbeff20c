// The program's icon for desktop menus: a turning hypercube glowing on a
// dark rounded plate, drawn at each size of the icon theme rather than
// scaled from one picture, so the small ones keep bold lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon at size x size pixels, RGBA, top row first.
std::vector<uint8_t> drawIcon(int size);

// The icon at size x size pixels as a PNG file.
bool writeIconFile(const std::string& path, int size);

// Writes dir/<n>x<n>/apps/quillon.png for every size, the icon theme's
// layout. False when a file could not be written (said on stderr).
bool generateIcons(const std::string& dir);

}  // namespace datagen
