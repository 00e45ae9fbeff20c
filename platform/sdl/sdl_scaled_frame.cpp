// ScaledFrame on a framebuffer object (OpenGL 3.0 or ARB_framebuffer_object),
// scaled by a blit.
#include "platform/sdl/sdl_scaled_frame.h"

#include "platform/opengl.h"

namespace platform {

namespace {

// Frames of its own: OpenGL 3.0, or the extension on an older context.
bool framesAvailable() {
    return epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
}

}  // namespace

FitRect fitPicture(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
    FitRect r{0, 0, screenWidth, screenHeight};
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return r;
    // Whichever side fills the screen first decides the scale.
    if (int64_t(screenWidth) * pictureHeight > int64_t(screenHeight) * pictureWidth)
        r.width = int(int64_t(screenHeight) * pictureWidth / pictureHeight);
    else
        r.height = int(int64_t(screenWidth) * pictureHeight / pictureWidth);
    r.x = (screenWidth - r.width) / 2;
    r.y = (screenHeight - r.height) / 2;
    return r;
}

bool ScaledFrame::create(int width, int height, int depthBits) {
    destroy();
    if (width <= 0 || height <= 0 || !framesAvailable()) return false;
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                          height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &frame_);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

void ScaledFrame::destroy() {
    // Nothing made, nothing to ask GL for (there may be no GL at all yet).
    if ((frame_ || color_ || depth_) && framesAvailable()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (frame_) glDeleteFramebuffers(1, &frame_);
        if (color_) glDeleteRenderbuffers(1, &color_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
    }
    frame_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

void ScaledFrame::bind() const {
    if (frame_) glBindFramebuffer(GL_FRAMEBUFFER, frame_);
}

void ScaledFrame::present(int screenWidth, int screenHeight) const {
    if (!frame_) return;
    // The clear and the blit obey the scissor; the clear also the clear
    // colour and the colour mask. The effects own those: put them back.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clearColor[4];
    GLboolean mask[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT);
    FitRect to = fitPicture(width_, height_, screenWidth, screenHeight);
    glBlitFramebuffer(0, 0, width_, height_, to.x, to.y, to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);

    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace platform
