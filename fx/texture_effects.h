// The texture effects: pictures drawn as flat quads in a unit square that
// fills the current viewport (identity projection, an orthographic
// modelview from 0 to 1 in x and y; "Kel_text" from 0 to 5).
//
//   "bg_texture"        BackgroundTextureEffect  full-screen picture, fades out through id 51
//   "fx_clear2tex"      CrossFadeEffect          picture A to picture B by the mix (id 1)
//   "fx_clear2textile"  TiledCrossFadeEffect     the same, both pictures tiled and scrolling (id 2)
//   "rect_texture"      TextureRectEffect        a coloured, rotatable, additive picture rectangle
//   "Kel_text"          TextPlateEffect          the swinging text plate
//
// Textures are built in init with loadSharedTexture (a GL context must be
// current) and stay with the context; while loading shares them, effects on
// the same picture file get the same texture. Pictures appear upright; the current colour
// multiplies them (default texture environment).
#pragma once
#include <cstdint>

#include "fx/effect.h"

class SharedLoads;

// One quad over the unit square, texture coordinates (0,0) to (1,1) at its
// corners (0,0,0) to (1,1,0), counter-clockwise from the lower left.
void drawUnitQuad();

// The picture is the same every frame while it is opaque. Made while loading
// shares (Timeline::preload), the effect keeps a copy of the pixels it drew
// in the store's viewport copy and puts that back on later frames: a copy
// costs about two thirds of a filtered picture on a software rasterizer.
// It copies only pixels it drew itself, unclipped, into the buffer it draws
// to; a changed viewport or another holder makes it draw and copy again.
class BackgroundTextureEffect : public Effect {
public:
    ErrorCode init(const char* parameters) override;  // the whole string is the picture path
    static constexpr int32_t kFadeOutParam = 51;  // alpha = 1 - value
    static constexpr EffectParameter kParameters[] = {{"fade_out", kFadeOutParam}};
    void setParam(int32_t id, float value) override;
    void render(float t) override;
    // Also draws the copy once where it is kept, so that the rasterizer has
    // its code for putting a copy back before the first frame does it.
    void rehearse(float t) override;
    // Opaque over the viewport while alpha is exactly 1.
    Footprint footprint() const override;

    uint32_t texture = 0;
    float alpha = 1.0f;

private:
    bool copyIsMine(const int32_t viewport[4]) const;
    void takeCopy(const int32_t viewport[4]);
    void copyViewport(const int32_t viewport[4], uint32_t holder);
    void shapeCopy(const int32_t viewport[4], const void* pixels);
    void putCopy();

    SharedLoads* store_ = nullptr;  // where the copy is kept; null keeps none
    uint32_t holder_ = 0;
};

class CrossFadeEffect : public Effect {
public:
    ErrorCode init(const char* parameters) override;  // "%s %s": picture A, picture B
    static constexpr int32_t kMixParam = 1;
    static constexpr EffectParameter kParameters[] = {{"mix", kMixParam}};
    void setParam(int32_t id, float value) override;
    void render(float t) override;
    // Picture A is drawn opaque over the viewport unless the mix is exactly 1.
    Footprint footprint() const override;

    uint32_t textureA = 0, textureB = 0;
    float mix = 0.0f;
};

class TiledCrossFadeEffect : public Effect {
public:
    ErrorCode init(const char* parameters) override;  // "%s %d %s %d": path A, tile A, path B, tile B
    static constexpr int32_t kMixParam = 1;
    static constexpr int32_t kScrollParam = 2;
    static constexpr EffectParameter kParameters[] = {{"mix", kMixParam}, {"scroll", kScrollParam}};
    void setParam(int32_t id, float value) override;
    void render(float t) override;
    Footprint footprint() const override;  // as CrossFadeEffect's

    // Copies of each picture across and up the square: screen size / tile size.
    uint32_t repeatsAcross(int32_t tileSize) const;
    uint32_t repeatsUp(int32_t tileSize) const;

    uint32_t textureA = 0, textureB = 0;
    int32_t tileSizeA = 0, tileSizeB = 0;
    float mix = 0.0f;
    float scroll = 0.0f;
};

class TextureRectEffect : public Effect {
public:
    ErrorCode init(const char* parameters) override;  // "%x %f %f %f %f %s": colour, left, right, top, bottom, path
    static constexpr int32_t kFadeParam = 1;
    static constexpr int32_t kAngleParam = 2;  // in whole turns
    static constexpr EffectParameter kParameters[] = {{"fade", kFadeParam}, {"angle", kAngleParam}};
    void setParam(int32_t id, float value) override;
    void render(float t) override;

    uint32_t texture = 0;
    float top = 0.0f, bottom = 0.0f, left = 0.0f, right = 0.0f;  // viewport fractions, y downwards
    uint32_t colour = 0;                                        // AARRGGBB
    float fade = 0.0f;
    float angle = 0.0f;  // radians
};

class TextPlateEffect : public Effect {
public:
    ErrorCode init(const char* parameters) override;  // the whole string is the picture path
    void setParam(int32_t id, float value) override;  // ignored
    void render(float t) override;                    // t: the layer's progress, 0 to 1

    uint32_t texture = 0;
    float angle = 0.0f;  // degrees, the rotation of the last drawing
    float x = 2.0f, y = 2.0f;
};
