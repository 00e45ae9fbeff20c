// The shape the production is composed for: a 4:3 screen. On a display
// mode of another shape it is drawn at the largest 4:3 size the mode holds
// and shown in the middle, with black bars at the sides of a wider mode (or
// above and below a narrower one), so nothing is ever stretched: the
// pictures, the plates and the 3D views all keep their shapes. A 4:3 mode
// is drawn at its own size.
#pragma once
#include <cstdint>

struct PictureSize {
    int32_t width = 0, height = 0;
};

// The composed picture's size on a screen (or video frame) of this size.
PictureSize composedSize(int32_t screenWidth, int32_t screenHeight);
