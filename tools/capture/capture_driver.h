// CaptureDriver: the capture's video driver. It is the offscreen OpenGL
// driver (gl/offscreen_driver.h) with a frame's presentation replaced by
// reading it back. It draws at the 4:3 size the capture's frame holds
// (gl/composition.h), as the player does on a screen of that shape, and
// puts it in the middle of the frame between black bars.
//
// The buffers are never swapped: the back buffer keeps what was drawn last,
// so a frame that draws nothing (before the first part) shows the loading
// picture, as the player's screen does. endFrame calls made while the demo
// loads (before the frame loop's first beginFrame) are not captured.
#pragma once
#include <vector>

#include "gl/offscreen_driver.h"

class Capture;

class CaptureDriver final : public OffscreenGlDriver {
public:
    CaptureDriver(Capture& capture, int width, int height);

    bool beginFrame() override;
    bool endFrame() override;

private:
    Capture& capture_;
    int frameWidth_, frameHeight_;  // the capture's frame; width and height: the picture in it
    bool looping_ = false;
    std::vector<uint8_t> bottomUp_, frame_;
};
