// PNG files for the tools, written by libpng: the capture tool's frames and
// contact sheets (8-bit RGB) and the data generator's icon (8-bit RGBA).
// Same pixels, same bytes: nothing in the file depends on the time or the
// machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class PngPixels { Rgb, Rgba };

// The file's bytes for width x height pixels, rows from the top. Empty when
// the size is not positive or pixels holds fewer bytes than the picture.
std::vector<uint8_t> encodePng(int width, int height, PngPixels format, const std::vector<uint8_t>& pixels);

// Writes the picture to path through a temporary file (path + ".part")
// renamed into place, so a reader never sees half a picture and an old file
// stays whole when writing fails. False with "path: reason" in error.
bool writePng(const std::string& path, int width, int height, PngPixels format,
              const std::vector<uint8_t>& pixels, std::string& error);
