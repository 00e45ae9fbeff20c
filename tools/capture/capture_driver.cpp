// The capture's driver: an offscreen GL window and frames read back.
#include "tools/capture/capture_driver.h"

#include <cstring>

#include "gl/composition.h"
#include "platform/opengl.h"
#include "tools/capture/capture.h"

// The base class gets the 4:3 picture's size from composedSize, which is called once for each
// dimension because the base is built before any member; frameWidth_ and frameHeight_ keep the
// full capture frame around it.
CaptureDriver::CaptureDriver(Capture& capture, int w, int h)
    : OffscreenGlDriver(composedSize(w, h).width, composedSize(w, h).height),
      capture_(capture),
      frameWidth_(w),
      frameHeight_(h) {}

bool CaptureDriver::beginFrame() {
    // From the frame loop's first beginFrame on, endFrame captures; the return value passes on the
    // capture's stop state.
    looping_ = true;
    return capture_.stopping();
}

bool CaptureDriver::endFrame() {
    if (!looping_) return false;  // the loading picture
    // Here row is the drawn picture's bytes per row and frameRow the whole frame's. frame_ is
    // zeroed on every frame, so whatever lies outside the picture stays black.
    const size_t row = size_t(width) * 3, frameRow = size_t(frameWidth_) * 3;
    bottomUp_.resize(row * size_t(height));
    frame_.assign(frameRow * size_t(frameHeight_), 0);  // the bars black
    // The pack alignment is set to 1 so that glReadPixels writes rows of exactly width*3 bytes,
    // matching row. The previous alignment is restored afterwards.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp_.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // This centres the picture. For a 1280x720 frame holding a 960x720 picture, left = 320/2*3 =
    // 480 bytes and top = 0.
    const size_t left = size_t(frameWidth_ - width) / 2 * 3, top = size_t(frameHeight_ - height) / 2;
    // GL returns rows bottom-up, so frame row top+y takes picture row height-1-y.
    for (int y = 0; y < height; ++y)
        std::memcpy(&frame_[frameRow * (top + size_t(y)) + left], &bottomUp_[row * size_t(height - 1 - y)], row);
    // frameTaken returns false once the capture is over, and endFrame then returns true.
    bool more = capture_.frameTaken(frame_);
    return !more;
}
