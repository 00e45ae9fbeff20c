// ScaledFrame on a framebuffer object (OpenGL 3.0 or ARB_framebuffer_object,
// looked up through SDL), scaled by a blit.
#include "platform/sdl/sdl_scaled_frame.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

namespace platform {

namespace {

struct FrameCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
};

template <typename F>
bool lookUp(F& call, const char* name) {
    call = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return call != nullptr;
}

// Looked up on the current context; null when one is missing.
const FrameCalls* frameCalls() {
    static FrameCalls calls;
    static bool found = false;
    if (!found) {
        found = lookUp(calls.genFramebuffers, "glGenFramebuffers") &&
                lookUp(calls.deleteFramebuffers, "glDeleteFramebuffers") &&
                lookUp(calls.bindFramebuffer, "glBindFramebuffer") &&
                lookUp(calls.genRenderbuffers, "glGenRenderbuffers") &&
                lookUp(calls.deleteRenderbuffers, "glDeleteRenderbuffers") &&
                lookUp(calls.bindRenderbuffer, "glBindRenderbuffer") &&
                lookUp(calls.renderbufferStorage, "glRenderbufferStorage") &&
                lookUp(calls.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                lookUp(calls.checkFramebufferStatus, "glCheckFramebufferStatus") &&
                lookUp(calls.blitFramebuffer, "glBlitFramebuffer");
    }
    return found ? &calls : nullptr;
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
    const FrameCalls* gl = frameCalls();
    if (!gl || width <= 0 || height <= 0) return false;
    gl->genRenderbuffers(1, &color_);
    gl->bindRenderbuffer(GL_RENDERBUFFER, color_);
    gl->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl->genRenderbuffers(1, &depth_);
    gl->bindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl->renderbufferStorage(GL_RENDERBUFFER, depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                            height);
    gl->bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl->genFramebuffers(1, &frame_);
    gl->bindFramebuffer(GL_FRAMEBUFFER, frame_);
    gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
    if (gl->checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

void ScaledFrame::destroy() {
    // Nothing made, nothing to ask GL for (there may be no GL at all yet).
    const FrameCalls* gl = frame_ || color_ || depth_ ? frameCalls() : nullptr;
    if (gl) {
        gl->bindFramebuffer(GL_FRAMEBUFFER, 0);
        if (frame_) gl->deleteFramebuffers(1, &frame_);
        if (color_) gl->deleteRenderbuffers(1, &color_);
        if (depth_) gl->deleteRenderbuffers(1, &depth_);
    }
    frame_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

void ScaledFrame::bind() const {
    if (const FrameCalls* gl = frame_ ? frameCalls() : nullptr) gl->bindFramebuffer(GL_FRAMEBUFFER, frame_);
}

void ScaledFrame::present(int screenWidth, int screenHeight) const {
    const FrameCalls* gl = frame_ ? frameCalls() : nullptr;
    if (!gl) return;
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

    gl->bindFramebuffer(GL_READ_FRAMEBUFFER, frame_);
    gl->bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT);
    FitRect to = fitPicture(width_, height_, screenWidth, screenHeight);
    gl->blitFramebuffer(0, 0, width_, height_, to.x, to.y, to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT,
                        GL_LINEAR);

    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace platform
