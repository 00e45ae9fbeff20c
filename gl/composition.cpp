// composedSize: the largest 4:3 picture a screen holds, to the nearest pixel.
#include "gl/composition.h"

PictureSize composedSize(int32_t screenWidth, int32_t screenHeight) {
    PictureSize size{screenWidth, screenHeight};
    if (screenWidth <= 0 || screenHeight <= 0) return size;
    const int64_t w = screenWidth, h = screenHeight;
    if (w * 3 > h * 4)
        size.width = int32_t((h * 4 * 2 + 3) / 6);  // h * 4 / 3, rounded
    else if (w * 3 < h * 4)
        size.height = int32_t((w * 3 * 2 + 4) / 8);  // w * 3 / 4, rounded
    return size;
}
