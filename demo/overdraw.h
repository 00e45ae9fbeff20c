// Overdraw: whether a run of layers paints over a whole frame. Given what
// each layer's render does to the pixels (Footprint, fx/effect.h), in
// drawing order, it tells whether every pixel of the frame, colour and
// depth, ends up independent of what the frame held before the first of
// them. The frame step uses it to rasterize nothing in a pass whose picture
// the next pass paints over (demo/demo.cpp).
//
// The frame is cut into cells at every viewport edge; each cell tracks
// whether its colour and its depth are known (made by these layers alone)
// and whether its depth is as cleared. Unknown layers may spill past their
// viewport (wide points and lines), so they count against every cell.
#pragma once
#include <cstdint>
#include <span>

#include "fx/effect.h"

// startViewport: the viewport in force before the first footprint (a
// Footprint of kind Viewport), or null when it is not known.
bool paintsOver(std::span<const Footprint> footprints, const Footprint* startViewport, int32_t width,
                int32_t height);
