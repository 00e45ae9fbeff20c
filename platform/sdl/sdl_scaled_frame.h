// Full screen without a mode change: the picture is drawn at the size of
// the mode asked for into a frame of its own, and each swap scales that
// frame onto the desktop-sized window with its aspect kept, black bars
// around. The display's mode is never touched, so however the process ends
// the desktop stays as it was.
#pragma once

namespace platform {

struct FitRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the picture's aspect that fits the screen,
// centred.
FitRect fitPicture(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

class ScaledFrame {
public:
    // On the current context: a frame of width x height with a depth buffer
    // of depthBits, bound for drawing and reading. False (nothing made) when
    // the context cannot draw into frames of its own.
    bool create(int width, int height, int depthBits);
    // On the current context; the frame is unbound.
    void destroy();
    bool exists() const { return frame_ != 0; }
    // The picture's size.
    int width() const { return width_; }
    int height() const { return height_; }
    // Binds the frame again (after a context was made current).
    void bind() const;
    // Paints the window's back buffer black and the frame over it, scaled;
    // the caller swaps, then calls bind. Leaves no state of the drawing
    // changed for the next frame.
    void present(int screenWidth, int screenHeight) const;

private:
    unsigned frame_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace platform
