// The texture effects (see fx/texture_effects.h). Leans on loadSharedTexture
// (modules/shared_loads.h) and the screen size of their production.
#include "fx/texture_effects.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fx/random.h"
#include "kernel/scan_text.h"
#include "modules/shared_loads.h"
#include "platform/opengl.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Identity projection; the modelview maps [0, right] x [0, top] onto the viewport.
void squareSetup(double right, double top) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(0.0, right, 0.0, top, 0.0, -1.0);
}

const char* orEmpty(const char* text) { return text ? text : ""; }

// A colour channel scaled by k, truncated toward zero and kept within a byte.
int scaledChannel(uint32_t colour, int shift, float k) {
    int value = int(k * float((colour >> shift) & 0xFFu));
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

}  // namespace

void drawUnitQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(0, 0, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, 0, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(0, 1, 0);
    glEnd();
}


// ---- "bg_texture"

ErrorCode BackgroundTextureEffect::init(const char* parameters) {
    ErrorCode result = loadSharedTexture(orEmpty(parameters), &texture);
    if (result != Ok) return result;
    alpha = 1.0f;
    // A copy is as large as the viewport: it needs textures of any size.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    store_ = version && std::atoi(version) >= 2 ? SharedLoads::inUse() : nullptr;
    if (store_) holder_ = store_->newCopyHolder();
    return Ok;
}

void BackgroundTextureEffect::setParam(int32_t id, float value) {
    if (id == kFadeOutParam) alpha = 1.0f - value;
}

namespace {
// Pixels read and uploaded as rows of 4-byte pixels one after another,
// whatever the pixel store says outside; put back as it was on leaving.
struct TightRows {
    TightRows() {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        for (GLenum alignment : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT}) glPixelStorei(alignment, 4);
        for (GLenum layout : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
                              GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS})
            glPixelStorei(layout, 0);
    }
    ~TightRows() { glPopClientAttrib(); }
    TightRows(const TightRows&) = delete;
    TightRows& operator=(const TightRows&) = delete;
};
}  // namespace

bool BackgroundTextureEffect::copyIsMine(const int32_t viewport[4]) const {
    if (!store_) return false;
    const SharedLoads::ViewportCopy& copy = store_->viewportCopy;
    return copy.holder == holder_ && std::equal(viewport, viewport + 4, copy.viewport);
}

void BackgroundTextureEffect::takeCopy(const int32_t viewport[4]) {
    if (!store_) return;
    // Only what this effect just drew, whole: nothing clipped by a scissor
    // box or a colour mask, nothing outside the frame, read from the buffer
    // it was drawn into.
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLint drawBuffer = 0, readBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    const bool whole = !glIsEnabled(GL_SCISSOR_TEST) && mask[0] && mask[1] && mask[2] && mask[3] &&
                       drawBuffer == readBuffer && viewport[0] >= 0 && viewport[1] >= 0 && viewport[2] > 0 &&
                       viewport[3] > 0 && viewport[0] + viewport[2] <= state().width &&
                       viewport[1] + viewport[3] <= state().height;
    if (!whole) return;
    copyViewport(viewport, holder_);
}

void BackgroundTextureEffect::copyViewport(const int32_t viewport[4], uint32_t holder) {
    // Read back and uploaded as they are, bytes for bytes: a copy through
    // the rasterizer would cost its own code and buffers, a compile and
    // megabytes more at start-up. A strip of rows at a time, so that the
    // copy never needs a second screenful of memory.
    shapeCopy(viewport, nullptr);
    constexpr int32_t kStripRows = 32;
    std::vector<uint8_t> strip(size_t(viewport[2]) * kStripRows * 4);
    glBindTexture(GL_TEXTURE_2D, store_->viewportCopy.texture);
    TightRows tight;
    for (int32_t row = 0; row < viewport[3]; row += kStripRows) {
        const int32_t rows = std::min(kStripRows, viewport[3] - row);
        glReadPixels(viewport[0], viewport[1] + row, viewport[2], rows, GL_BGRA, GL_UNSIGNED_BYTE, strip.data());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, viewport[2], rows, GL_BGRA, GL_UNSIGNED_BYTE, strip.data());
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    store_->viewportCopy.holder = glGetError() == GL_NO_ERROR ? holder : 0;
}

void BackgroundTextureEffect::shapeCopy(const int32_t viewport[4], const void* pixels) {
    SharedLoads::ViewportCopy& copy = store_->viewportCopy;
    if (copy.texture == 0) glGenTextures(1, &copy.texture);
    glBindTexture(GL_TEXTURE_2D, copy.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    TightRows tight;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewport[2], viewport[3], 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    copy.holder = 0;
    std::copy(viewport, viewport + 4, copy.viewport);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// The unit square over the viewport samples texel (i, j) at pixel (i, j)'s
// centre: unfiltered, it puts back exactly the pixels copied.
void BackgroundTextureEffect::putCopy() {
    glBindTexture(GL_TEXTURE_2D, store_->viewportCopy.texture);
    drawUnitQuad();
    glBindTexture(GL_TEXTURE_2D, texture);
}

namespace {
// The state a background is drawn in: a flat, unlit picture over the whole
// viewport, behind everything, with no depth written.
void beginBackground() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    squareSetup(1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
}

void endBackground() {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}
}  // namespace

void BackgroundTextureEffect::render(float) {
    beginBackground();
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1, 1, 1, alpha);
    if (alpha != 1.0f) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        drawUnitQuad();
        glDisable(GL_BLEND);
    } else {
        // Modulating by opaque white gives the texel itself; replacing skips
        // the multiply, about a quarter of a full-screen picture's cost.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        int32_t viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (copyIsMine(viewport)) {
            putCopy();
        } else {
            drawUnitQuad();
            takeCopy(viewport);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    endBackground();
}

void BackgroundTextureEffect::rehearse(float t) {
    render(t);
    if (!store_ || alpha != 1.0f) return;
    // Putting a copy back has code of its own in the rasterizer: drawn
    // here once, under the warm-up's scissor box, from a texture shaped as
    // a copy of this viewport would be. It holds no one's pixels.
    int32_t viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0) return;
    const SharedLoads::ViewportCopy& copy = store_->viewportCopy;
    if (copy.texture == 0 || copy.viewport[2] != viewport[2] || copy.viewport[3] != viewport[3])
        shapeCopy(viewport, nullptr);
    beginBackground();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    putCopy();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    endBackground();
}

Footprint BackgroundTextureEffect::footprint() const {
    return {alpha == 1.0f ? Footprint::Kind::Covers : Footprint::Kind::Unknown};
}

// ---- "fx_clear2tex"

ErrorCode CrossFadeEffect::init(const char* parameters) {
    char pathA[1024] = {}, pathB[1024] = {};
    // Both pictures are needed: a string with one path leaves picture B undefined.
    if (scanText(orEmpty(parameters), "%1023s %1023s", pathA, pathB) != 2) return Failed;
    ErrorCode result = loadSharedTexture(pathA, &textureA);
    if (result != Ok) return result;
    result = loadSharedTexture(pathB, &textureB);
    if (result != Ok) return result;
    mix = 0.0f;
    return Ok;
}

void CrossFadeEffect::setParam(int32_t id, float value) {
    if (id == kMixParam) mix = value;
}

void CrossFadeEffect::render(float) {
    glDisable(GL_DEPTH_TEST);
    squareSetup(1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    if (mix != 1.0f) {
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, textureA);
        glColor4f(1, 1, 1, 1);
        drawUnitQuad();
    }
    if (mix != 0.0f) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, textureB);
        glColor4f(1, 1, 1, mix);
        drawUnitQuad();
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

Footprint CrossFadeEffect::footprint() const {
    return {mix != 1.0f ? Footprint::Kind::Covers : Footprint::Kind::Unknown};
}

// ---- "fx_clear2textile"

ErrorCode TiledCrossFadeEffect::init(const char* parameters) {
    char pathA[1024] = {}, pathB[1024] = {};
    int32_t sizeA = 0, sizeB = 0;
    if (scanText(orEmpty(parameters), "%1023s %d %1023s %d", pathA, &sizeA, pathB, &sizeB) != 4) return Failed;
    // The repetition count divides by the tile size.
    if (sizeA <= 0 || sizeB <= 0) return Failed;
    ErrorCode result = loadSharedTexture(pathA, &textureA);
    if (result != Ok) return result;
    result = loadSharedTexture(pathB, &textureB);
    if (result != Ok) return result;
    tileSizeA = sizeA;
    tileSizeB = sizeB;
    mix = 0.0f;
    scroll = 0.0f;
    return Ok;
}

void TiledCrossFadeEffect::setParam(int32_t id, float value) {
    if (id == kMixParam) mix = value;
    if (id == kScrollParam) scroll = value;
}

uint32_t TiledCrossFadeEffect::repeatsAcross(int32_t tileSize) const {
    if (tileSize <= 0) return 1;
    return uint32_t(state().width) / uint32_t(tileSize);
}

uint32_t TiledCrossFadeEffect::repeatsUp(int32_t tileSize) const {
    if (tileSize <= 0) return 1;
    return uint32_t(state().height) / uint32_t(tileSize);
}

namespace {
// A full quad whose texture coordinates run from (s, s) to (across + s, up + s).
void tiledQuad(float across, float up, float s) {
    glBegin(GL_QUADS);
    glTexCoord2f(s, s);
    glVertex3f(0, 0, 0);
    glTexCoord2f(across + s, s);
    glVertex3f(1, 0, 0);
    glTexCoord2f(across + s, up + s);
    glVertex3f(1, 1, 0);
    glTexCoord2f(s, up + s);
    glVertex3f(0, 1, 0);
    glEnd();
}
}  // namespace

void TiledCrossFadeEffect::render(float) {
    glDisable(GL_DEPTH_TEST);
    squareSetup(1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    if (mix != 1.0f) {
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, textureA);
        glColor4f(1, 1, 1, 1);
        tiledQuad(float(repeatsAcross(tileSizeA)), float(repeatsUp(tileSizeA)), scroll);
    }
    if (mix != 0.0f) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, textureB);
        glColor4f(1, 1, 1, mix);
        tiledQuad(float(repeatsAcross(tileSizeB)), float(repeatsUp(tileSizeB)), -scroll);
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

Footprint TiledCrossFadeEffect::footprint() const {
    return {mix != 1.0f ? Footprint::Kind::Covers : Footprint::Kind::Unknown};
}

// ---- "rect_texture"

ErrorCode TextureRectEffect::init(const char* parameters) {
    char path[1024] = {};
    uint32_t c = 0;
    float l = 0, r = 0, t = 0, b = 0;
    unsigned int hex = 0;
    if (scanText(orEmpty(parameters), "%x %f %f %f %f %1023s", &hex, &l, &r, &t, &b, path) != 6) return Failed;
    c = hex;
    ErrorCode result = loadSharedTexture(path, &texture);
    if (result != Ok) return result;
    colour = c;
    left = l;
    right = r;
    top = t;
    bottom = b;
    fade = 0.0f;
    angle = 0.0f;
    return Ok;
}

void TextureRectEffect::setParam(int32_t id, float value) {
    if (id == kFadeParam) fade = value;
    if (id == kAngleParam) angle = value * kTwoPi;
}

void TextureRectEffect::render(float) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    squareSetup(1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    float k = 1.0f - fade;
    int a = scaledChannel(colour, 24, k);
    if (a != 0) {
        float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
        float c = std::cos(angle), s = std::sin(angle);
        auto corner = [&](float u, float v, float px, float py) {
            float dx = px - cx, dy = py - cy;
            glTexCoord2f(u, v);
            glVertex2f(cx + dx * c + dy * s, 1.0f - (cy + dy * c - dx * s));
        };
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_BLEND);
        glColor4ub(GLubyte(scaledChannel(colour, 16, k)), GLubyte(scaledChannel(colour, 8, k)),
                   GLubyte(scaledChannel(colour, 0, k)), GLubyte(a));
        glBegin(GL_QUADS);
        corner(0, 1, left, top);
        corner(0, 0, left, bottom);
        corner(1, 0, right, bottom);
        corner(1, 1, right, top);
        glEnd();
        glDisable(GL_BLEND);
    }
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// ---- "Kel_text"

ErrorCode TextPlateEffect::init(const char* parameters) {
    ErrorCode result = loadSharedTexture(orEmpty(parameters), &texture);
    if (result != Ok) return result;
    x = 2.0f;
    y = 2.0f;
    return Ok;
}

void TextPlateEffect::setParam(int32_t, float) {}

void TextPlateEffect::render(float t) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    squareSetup(5.0, 5.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    int32_t jitter = (4 * state().random.next()) / kRandomMax - 2;
    angle = float(jitter) + (t * 60.0f - 30.0f);
    glRotatef(angle, 0, 0, 1);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x, y, 0);
    glTexCoord2f(1, 0);
    glVertex3f(x + 1, y, 0);
    glTexCoord2f(1, 1);
    glVertex3f(x + 1, y + 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(x, y + 1, 0);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}
