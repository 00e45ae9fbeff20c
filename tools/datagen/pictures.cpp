// The production's pictures: the text plates (light text on black, since
// they are added onto the scene), the four backgrounds, the mushroom
// picture and the loading picture. All are 512 x 512 textures, so every RGB
// row is 1536 bytes, painted per pixel from seeded noise and simple shapes.
//
// Every one of them is shown on a 4:3 shape: the backgrounds, the loading
// picture and the closing's picture fill the screen, and each text plate
// covers a fifth of the screen's width and height. So each is painted on a
// 4:3 canvas of 683 x 512, whose pixels are square on the screen (circles
// come out round), and squeezed into its square texture by averaging.
// Where a camera's view is drawn over a quarter of a background, that
// quarter is composed as a screen or a window in the picture.
//
// The text plates are shown small (160 x 120 pixels at 800 x 600), so their
// words are set large, and the greetings' names are drawn for that size
// (greetingsPlate).
#include <algorithm>
#include <cstdio>
#include <functional>

#include "tools/datagen/datagen.h"

namespace datagen {

namespace {

constexpr int kSize = 512;             // the texture's side, and the canvas's height
constexpr int kCanvasWidth = 683;      // 512 x 4 / 3, to the nearest pixel
constexpr float kMidX = kCanvasWidth * 0.5f;
constexpr int kHalfX = kCanvasWidth / 2, kHalfY = kSize / 2;  // the quarters' edges

Image canvas() { return Image(kCanvasWidth, kSize); }
Mask canvasMask() { return Mask(kCanvasWidth, kSize); }

Vec3 rgb(float r, float g, float b) { return {r, g, b}; }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Fills every pixel from a shader evaluated at 2 x 2 sub-samples.
void paint(Image& img, const std::function<Vec3(float, float)>& shader) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Vec3 c;
            for (int s = 0; s < 4; ++s) c = c + shader(float(x) + 0.25f + 0.5f * float(s & 1), float(y) + 0.25f + 0.5f * float(s >> 1));
            float* p = img.at(x, y);
            p[0] = c.x * 0.25f;
            p[1] = c.y * 0.25f;
            p[2] = c.z * 0.25f;
        }
    }
}

// A soft round dot added onto the picture.
void addDot(Image& img, float cx, float cy, float radius, Vec3 colour) {
    int r = int(radius * 3.0f) + 1;
    for (int y = int(cy) - r; y <= int(cy) + r; ++y) {
        for (int x = int(cx) - r; x <= int(cx) + r; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float w = std::exp(-(dx * dx + dy * dy) / (2.0f * radius * radius));
            img.add(x, y, colour * w);
        }
    }
}

// A star with a soft core and thin cross-shaped rays.
void addStar(Image& img, float cx, float cy, float size, Vec3 colour) {
    addDot(img, cx, cy, 0.6f + size * 0.9f, colour);
    if (size < 1.2f) return;
    int len = int(size * 9.0f);
    for (int i = -len; i <= len; ++i) {
        float w = std::pow(1.0f - std::fabs(float(i)) / float(len + 1), 3.0f) * 0.6f;
        img.add(int(cx) + i, int(cy), colour * w);
        img.add(int(cx), int(cy) + i, colour * w);
    }
}

void addStarField(Image& img, Rng& rng, int count, float brightness) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(0.0f, float(img.width)), y = rng.range(0.0f, float(img.height));
        float u = rng.uniform();
        float size = 0.25f + 1.6f * std::pow(u, 5.0f);
        float tint = rng.uniform();
        Vec3 c = lerp(rgb(0.75f, 0.85f, 1.0f), rgb(1.0f, 0.9f, 0.75f), tint) * (brightness * (0.35f + 0.65f * u));
        addStar(img, x, y, size, c);
    }
}

// Adds a mask onto the picture in one colour.
void addMask(Image& img, const Mask& m, Vec3 colour) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.add(x, y, colour * m.get(x, y));
}

// Text in a vertical gradient (top colour at y0, bottom at y1) with two
// layers of glow behind it.
void addGlowingText(Image& img, const Mask& text, Vec3 top, Vec3 bottom, float y0, float y1, Vec3 glow) {
    Mask wide = text, near = text;
    blur(wide, 12);
    blur(near, 3);
    addMask(img, wide, glow * 1.1f);
    addMask(img, near, glow * 0.7f);
    for (int y = 0; y < img.height; ++y) {
        Vec3 fill = lerp(top, bottom, clamp01((float(y) - y0) / (y1 - y0)));
        for (int x = 0; x < img.width; ++x) {
            float c = text.get(x, y);
            if (c <= 0.0f) continue;
            float* p = img.at(x, y);
            // Cover what is below rather than adding, so the fill stays clean.
            p[0] = p[0] * (1.0f - c) + fill.x * c;
            p[1] = p[1] * (1.0f - c) + fill.y * c;
            p[2] = p[2] * (1.0f - c) + fill.z * c;
        }
    }
}

// A thin horizontal line that fades towards its ends.
void addRule(Image& img, float cy, float halfWidth, Vec3 colour) {
    for (int x = 0; x < img.width; ++x) {
        float d = (float(x) + 0.5f - float(img.width) * 0.5f) / halfWidth;
        float w = std::exp(-d * d * 2.5f);
        for (int dy = -3; dy <= 3; ++dy) {
            float fall = std::exp(-float(dy * dy) / 1.2f);
            img.add(x, int(cy) + dy, colour * (w * fall));
        }
    }
}

// A screen's frame along the inner edges of one quarter of the picture:
// the quarter is where a viewport draws a camera's view, so the picture's
// edges close it on the other two sides. right / below: which edges of the
// quarter (x0..x1, y0..y1) the bars run along. A bright bevel on the side
// facing the screen, a darker body, a soft shadow outside.
void addScreenFrame(Image& img, int x0, int x1, int y0, int y1, bool right, bool below, Vec3 metal) {
    const float bar = 12.0f;
    int ex = right ? x1 : x0, ey = below ? y1 : y0;  // the edges the bars sit on
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            bool inY = py >= float(y0) - bar && py <= float(y1) + bar;
            bool inX = px >= float(x0) - bar && px <= float(x1) + bar;
            // Distance outwards from the quarter's edge, for either bar.
            float dx = right ? px - float(ex) : float(ex) - px;
            float dy = below ? py - float(ey) : float(ey) - py;
            float d = 1e9f;
            if (inY && dx >= 0.0f) d = std::min(d, dx);
            if (inX && dy >= 0.0f) d = std::min(d, dy);
            if (d > bar + 10.0f) continue;
            float* p = img.at(x, y);
            Vec3 c{p[0], p[1], p[2]};
            if (d <= bar) {
                float bevel = std::exp(-d * 0.9f) * 0.9f + std::exp(-(bar - d) * 1.2f) * 0.35f;
                float ridge = 0.55f + 0.45f * std::sin(d / bar * kPi);
                c = metal * ridge + rgb(0.8f, 0.9f, 1.0f) * bevel;
            } else {
                c = c * (0.35f + 0.065f * (d - bar));  // shadow
            }
            p[0] = c.x;
            p[1] = c.y;
            p[2] = c.z;
        }
}

// The canvas in its square texture: each texel the mean of the canvas
// pixels it covers (a width of 683 / 512 of them, the partly covered ones
// in part).
Image squeezed(const Image& picture) {
    Image out(kSize, picture.height);
    const double step = double(picture.width) / double(kSize);
    for (int x = 0; x < kSize; ++x) {
        const double from = x * step, to = (x + 1) * step;
        for (int y = 0; y < picture.height; ++y) {
            double sum[3] = {0, 0, 0};
            for (int sx = int(from); sx < picture.width && sx < to; ++sx) {
                double weight = std::min(to, double(sx + 1)) - std::max(from, double(sx));
                const float* p = picture.at(sx, y);
                for (int c = 0; c < 3; ++c) sum[c] += weight * p[c];
            }
            float* q = out.at(x, y);
            for (int c = 0; c < 3; ++c) q[c] = float(sum[c] / step);
        }
    }
    return out;
}

bool save(const std::string& path, const Image& picture) { return writeJpeg(path, squeezed(picture), 92); }

// ---------------------------------------------------------------------------
// Text plates

struct PlateLook {
    Vec3 top, bottom, glow;
};

bool wordPlate(const std::string& path, Font& font, const std::string& word, int maxSize, PlateLook look) {
    Image img = canvas();
    Mask text = canvasMask();
    int size = font.fitSize(word, 600.0f, maxSize);
    float cap = float(size) * kCapHeight;
    float baseline = 256.0f + cap * 0.5f;
    font.drawCentred(text, word, size, kMidX, baseline);
    addGlowingText(img, text, look.top, look.bottom, baseline - cap, baseline, look.glow);
    addRule(img, baseline - cap - 34.0f, 150.0f, look.glow * 0.9f);
    addRule(img, baseline + 40.0f, 150.0f, look.glow * 0.9f);
    return save(path, img);
}

bool logoPlate(const std::string& path, Font& bold) {
    Image img = canvas();
    const float cx = kMidX, cy = 210.0f, radius = 150.0f;
    Vec3 violet = rgb(0.45f, 0.25f, 0.95f);
    // The ring, its glow and twelve ticks around it.
    Mask ring = canvasMask();
    for (int y = 0; y < ring.height; ++y) {
        for (int x = 0; x < ring.width; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            float v = 1.0f - smoothstep(6.0f, 8.0f, std::fabs(d - radius));
            float angle = std::atan2(dy, dx);
            float tick = std::fabs(std::remainder(angle, kPi / 6.0f)) * d;
            if (d > radius + 16.0f && d < radius + 34.0f) v = std::max(v, 1.0f - smoothstep(2.0f, 3.5f, tick));
            ring.at(x, y) = v;
        }
    }
    Mask glyph = canvasMask();
    int vSize = 250;
    bold.drawCentred(glyph, "V", vSize, cx, cy + float(vSize) * kCapHeight * 0.5f);
    addGlowingText(img, ring, rgb(0.85f, 0.8f, 1.0f), rgb(0.6f, 0.5f, 1.0f), cy - radius, cy + radius, violet);
    addGlowingText(img, glyph, rgb(1.0f, 1.0f, 1.0f), rgb(0.55f, 0.8f, 1.0f), cy - 90.0f, cy + 90.0f, violet * 0.8f);
    Mask name = canvasMask();
    const std::string word = "V E L M O R A";
    int size = bold.fitSize(word, 420.0f, 54);
    bold.drawCentred(name, word, size, cx, 458.0f);
    addGlowingText(img, name, rgb(1.0f, 1.0f, 1.0f), rgb(0.75f, 0.7f, 1.0f), 458.0f - float(size) * kCapHeight, 458.0f, violet * 0.7f);
    return save(path, img);
}

// The greetings' names, drawn for the size the plate is shown at: a fifth
// of the screen each way, 160 x 120 pixels at 800 x 600, where a screen
// pixel is 512 / 120 (about 4.3) canvas pixels. Three lines of 40 screen
// pixels, each name in bold at up to 34 pixels to the em (25 for a
// capital) and at most 150 pixels wide. The dots of i and j are raised by
// 0.05 em: the font's own gap under them, 0.07 em, is 2 screen pixels at
// that size, too little to survive the texture being sampled down more
// than fourfold and swung; raised, it is 4. A screen pixel between letters
// keeps the crossbars of f and t apart.
//
// The plate is added onto the cube scene, so it can only brighten what is
// below: the most a name can stand out from what it crosses is white
// strokes on a plate that adds nothing around them (no colour, which would
// dim the strokes, and no glow or outline, which would light the ground
// the letters stand on). Over the light cubes, the line fan and the
// flash, even that is less than 4.5 : 1; everywhere else it is more.
constexpr float kPlatePixel = 512.0f / 120.0f;

bool greetingsPlate(const std::string& path, Font& bold, const GreetingsPlate& plate) {
    const int maxSize = int(34.0f * kPlatePixel);
    const float maxWidth = 150.0f * kPlatePixel, lineStep = 40.0f * kPlatePixel;
    const Lettering lettering{0.05f, 1.0f / 34.0f};
    const float ascent = 0.76f * float(maxSize);  // DejaVu's l and d
    const float blockHeight = 2.0f * lineStep + ascent;
    Mask text = canvasMask();
    float baseline = 256.0f - blockHeight * 0.5f + ascent;
    for (const char* name : plate.names) {
        bold.drawCentred(text, name, bold.fitSize(name, maxWidth, maxSize, lettering), kMidX, baseline, lettering);
        baseline += lineStep;
    }
    Image img = canvas();
    addMask(img, text, rgb(1.0f, 1.0f, 1.0f));
    return save(path, img);
}

// ---------------------------------------------------------------------------
// Backgrounds

// The star scene's split screen: the two quarters where the cameras film
// (top left and bottom right) are screens set in the nebula, their inside a
// deep blue glow with its own stars, so the meshes stand out against it and
// no camera quarter is ever black.
bool starBackground(const std::string& path) {
    Image img = canvas();
    paint(img, [&](float x, float y) {
        float u = x / kSize, v = y / kSize;  // the picture's height is 1
        bool screen = (x < kHalfX) == (y < kHalfY);
        if (screen) {
            float cx = (x < kHalfX ? 0.25f : 0.75f) * kCanvasWidth / kSize, cy = y < kHalfY ? 0.25f : 0.75f;
            float r2 = (u - cx) * (u - cx) + (v - cy) * (v - cy);
            float n = fbm(u * 5.0f, v * 5.0f, 4, 13u);
            Vec3 deep = lerp(rgb(0.07f, 0.1f, 0.22f), rgb(0.2f, 0.16f, 0.36f), std::exp(-r2 * 30.0f));
            return deep * (0.8f + 0.45f * n);
        }
        Vec3 base = lerp(rgb(0.015f, 0.01f, 0.05f), rgb(0.04f, 0.015f, 0.08f), v);
        float n = fbm(u * 3.0f, v * 3.0f, 6, 11u);
        float cloud = smoothstep(0.42f, 0.82f, n);
        float hue = fbm(u * 2.0f + 4.0f, v * 2.0f, 4, 23u);
        Vec3 colour = lerp(rgb(0.55f, 0.08f, 0.45f), rgb(0.05f, 0.35f, 0.55f), smoothstep(0.35f, 0.65f, hue));
        float dust = smoothstep(0.5f, 0.75f, fbm(u * 6.0f, v * 6.0f, 5, 37u));
        return base + colour * (cloud * 0.85f * (1.0f - 0.6f * dust)) + rgb(0.12f, 0.05f, 0.15f) * cloud;
    });
    Rng rng(1001);
    addStarField(img, rng, 870, 0.9f);
    addScreenFrame(img, 0, kHalfX, 0, kHalfY, true, true, rgb(0.25f, 0.3f, 0.45f));
    addScreenFrame(img, kHalfX, kCanvasWidth, kHalfY, kSize, false, false, rgb(0.25f, 0.3f, 0.45f));
    return save(path, img);
}

bool gridBackground(const std::string& path) {
    Image img = canvas();
    const float horizon = 300.0f, cx = kMidX;
    paint(img, [&](float x, float y) {
        if (y < horizon) {
            float v = y / horizon;
            Vec3 sky = lerp(rgb(0.02f, 0.02f, 0.09f), rgb(0.30f, 0.04f, 0.28f), v * v);
            // The sun: a disc sinking into the horizon, banded in its lower half.
            float dx = x - cx, dy = y - (horizon - 20.0f);
            float d = std::sqrt(dx * dx + dy * dy);
            float disc = 1.0f - smoothstep(108.0f, 111.0f, d);
            float band = y > horizon - 95.0f ? smoothstep(0.0f, 1.5f, std::fabs(std::fmod(horizon - y, 16.0f) - 8.0f) - (horizon - y) * 0.04f) : 1.0f;
            Vec3 sun = lerp(rgb(1.0f, 0.85f, 0.3f), rgb(1.0f, 0.2f, 0.5f), clamp01((y - 150.0f) / 140.0f));
            float halo = std::exp(-d * d / (2.0f * 150.0f * 150.0f)) * 0.35f;
            float n = fbm(x * 0.01f, y * 0.02f, 4, 71u);
            return sky * (0.8f + 0.4f * n) + sun * (disc * (1.0f - band * 0.0f) * band * 0.85f) + rgb(0.5f, 0.1f, 0.4f) * halo;
        }
        float dy = y - horizon;
        float z = 60.0f / dy;  // distance along the floor
        float wx = (x - cx) * z / 60.0f;
        float dz = 60.0f / (dy * dy);      // floor depth per pixel
        float dwx = z / 60.0f;             // floor width per pixel
        float gz = std::fabs(std::fmod(z * 4.0f + 1000.0f, 1.0f) - 0.5f) / (dz * 4.0f);
        float gx = std::fabs(std::fmod(wx * 2.0f + 1000.5f, 1.0f) - 0.5f) / (dwx * 2.0f);
        float line = std::max(1.0f - smoothstep(0.5f, 1.6f, gz * 1.0f), 1.0f - smoothstep(0.5f, 1.6f, gx));
        float fade = std::exp(-z * 0.12f);
        Vec3 floor = lerp(rgb(0.12f, 0.02f, 0.12f), rgb(0.01f, 0.0f, 0.04f), clamp01(dy / 150.0f));
        Vec3 colour = lerp(rgb(0.9f, 0.2f, 0.8f), rgb(0.1f, 0.8f, 1.0f), clamp01(dy / 212.0f));
        float glowLine = std::exp(-dy * 0.08f) * 0.6f;
        return floor + colour * (line * (0.25f + 0.75f * fade)) + rgb(1.0f, 0.4f, 0.8f) * glowLine;
    });
    Rng rng(2002);
    for (int i = 0; i < 187; ++i) {
        float x = rng.range(0.0f, float(kCanvasWidth)), y = rng.range(0.0f, 250.0f);
        addStar(img, x, y, 0.3f + rng.uniform() * 0.7f, rgb(0.8f, 0.8f, 1.0f) * (0.3f + 0.5f * rng.uniform()));
    }
    return save(path, img);
}

// Behind the greetings: the plates are added onto it, so it is kept dark,
// darkest in the middle band where they swing, with the colour at the rim.
bool burstBackground(const std::string& path) {
    Image img = canvas();
    paint(img, [](float x, float y) {
        float dx = x - kMidX, dy = y - 290.0f;
        float d = std::sqrt(dx * dx + dy * dy) / 256.0f;
        float angle = std::atan2(dy, dx) + 0.15f * std::sin(d * 3.0f);
        float wedge = std::sin(angle * 9.0f);
        float w = smoothstep(-0.15f, 0.15f, wedge);
        Vec3 a = rgb(0.16f, 0.04f, 0.03f), b = rgb(0.05f, 0.01f, 0.05f);
        Vec3 c = lerp(b, a, w);
        float cloud = fbm(x * 0.008f, y * 0.008f, 5, 91u);
        float quiet = 0.12f + 0.88f * smoothstep(0.4f, 1.0f, d);
        float grain = valueNoise(x * 0.9f, y * 0.9f, 93u) * 0.02f;
        Vec3 rim = rgb(0.85f, 0.3f, 0.1f) * (smoothstep(0.95f, 1.4f, d) * (0.3f + 0.7f * w));
        return c * ((0.6f + 0.8f * cloud) * quiet) + rim + rgb(grain, grain * 0.5f, grain * 0.3f);
    });
    return save(path, img);
}

// ---------------------------------------------------------------------------
// The mushroom picture

struct Mushroom {
    float cx, base, scale;
    Vec3 cap;
    uint32_t seed;
};

const Vec3 kLight = normalize({-0.55f, -0.65f, 0.6f});  // from the upper left, x right, y down, z out

// Colour of a mushroom at a picture point, or false where it is not.
bool shadeMushroom(const Mushroom& m, float x, float y, Vec3& out) {
    float u = (x - m.cx) / m.scale, v = (y - m.base) / m.scale;  // v < 0 above the ground
    const float capY = -175.0f, rx = 170.0f, ry = 125.0f, rim = 20.0f;
    // Cap: the upper half of an ellipse, closed below by a shallow curve.
    float cu = u / rx, cv = (v - capY) / ry;
    if (cv <= 0.0f && cu * cu + cv * cv <= 1.0f) {
        float nz = std::sqrt(std::max(0.0f, 1.0f - cu * cu - cv * cv));
        Vec3 n = normalize({cu, cv * 0.9f, nz});
        float diffuse = std::max(0.0f, dot(n, kLight));
        Vec3 h = normalize(kLight + Vec3{0.0f, 0.0f, 1.0f});
        float highlight = std::pow(std::max(0.0f, dot(n, h)), 40.0f);
        Vec3 base = m.cap;
        // White spots stuck to the dome follow its curvature.
        Rng rng(m.seed);
        float spot = 0.0f;
        for (int i = 0; i < 14; ++i) {
            float a = rng.range(-1.25f, 1.25f), b = rng.range(0.15f, 1.3f), r = rng.range(0.12f, 0.22f);
            Vec3 s = normalize({std::sin(a) * std::cos(b * 0.9f), -std::sin(b), std::cos(a) * std::cos(b)});
            float c = dot(n, s);
            spot = std::max(spot, smoothstep(std::cos(r), std::cos(r * 0.85f), c));
        }
        base = lerp(base, rgb(0.95f, 0.92f, 0.85f), spot);
        float edge = smoothstep(0.75f, 1.0f, cu * cu + cv * cv);
        Vec3 c = base * (0.18f + 0.95f * diffuse) * (1.0f - 0.45f * edge) + rgb(1.0f, 0.95f, 0.9f) * (highlight * 0.6f);
        out = c;
        return true;
    }
    float rimY = capY + rim * std::sqrt(std::max(0.0f, 1.0f - cu * cu));
    if (cv > 0.0f && std::fabs(cu) <= 1.0f && v <= rimY) {
        // Underside: gills running out from the stem.
        float angle = std::atan2(v - capY, u);
        float gill = 0.5f + 0.5f * std::sin(angle * 90.0f);
        float shade = 0.35f + 0.25f * (1.0f - std::fabs(cu));
        out = rgb(0.62f, 0.48f, 0.36f) * (shade * (0.75f + 0.25f * gill));
        return true;
    }
    // Stem: slightly tapered and bent, shaded as a cylinder.
    if (v > capY && v <= 5.0f) {
        float t = (v - capY) / (5.0f - capY);
        float centre = 8.0f * std::sin(t * kPi);
        float half = mix(26.0f, 36.0f, t * t);
        float su = (u - centre) / half;
        if (std::fabs(su) <= 1.0f) {
            Vec3 n = normalize({su, 0.0f, std::sqrt(1.0f - su * su)});
            float diffuse = std::max(0.0f, dot(n, kLight));
            float fibre = valueNoise(su * 12.0f, v * 0.05f, m.seed + 5u);
            float underCap = smoothstep(0.0f, 0.25f, t);
            out = rgb(0.92f, 0.86f, 0.74f) * ((0.2f + 0.85f * diffuse) * (0.85f + 0.15f * fibre) * (0.45f + 0.55f * underCap));
            return true;
        }
    }
    return false;
}

// Behind the closing: the mushroom world is flown through in the top-left
// quarter, so that quarter is a window in the picture, framed in wood on
// its two inner sides, with a dusk sky behind the world's hills. The
// mushrooms stand outside it, the big one on the right.
bool mushroomPicture(const std::string& path) {
    Image img = canvas();
    const Mushroom big{523.0f, 478.0f, 0.7f, rgb(0.85f, 0.07f, 0.05f), 7u};
    const Mushroom left{123.0f, 470.0f, 0.42f, rgb(0.9f, 0.35f, 0.05f), 8u};
    const Mushroom small{273.0f, 492.0f, 0.26f, rgb(0.75f, 0.05f, 0.12f), 9u};
    paint(img, [&](float x, float y) {
        if (x < kHalfX && y < kHalfY) {
            float v = y / float(kHalfY);
            Vec3 sky = lerp(rgb(0.2f, 0.22f, 0.5f), rgb(0.78f, 0.48f, 0.58f), smoothstep(0.0f, 0.5f, v));
            sky = lerp(sky, rgb(1.0f, 0.8f, 0.52f), smoothstep(0.45f, 0.85f, v));
            float cloud = smoothstep(0.5f, 0.8f, fbm(x * 0.012f, y * 0.04f, 5, 311u));
            return lerp(sky, rgb(0.95f, 0.7f, 0.6f), cloud * 0.35f * (0.3f + v));
        }
        float dx = (x - 400.0f) / 256.0f, dy = (y - 300.0f) / 256.0f;
        float d2 = dx * dx + dy * dy;
        Vec3 c = lerp(rgb(0.06f, 0.2f, 0.14f), rgb(0.0f, 0.02f, 0.02f), clamp01(d2 * 1.4f));
        c = c * (0.8f + 0.4f * fbm(x * 0.01f, y * 0.01f, 4, 301u));
        Vec3 m;
        if (shadeMushroom(big, x, y, m)) c = m;
        // Grassy ground in front of the big stem.
        float edge = 440.0f + 10.0f * fbm(x * 0.01f, 0.0f, 3, 303u) - 22.0f * std::pow(valueNoise(x * 0.45f, 0.0f, 305u), 3.0f);
        if (y > edge) {
            float depth = clamp01((y - edge) / 70.0f);
            float tex = fbm(x * 0.08f, y * 0.2f, 3, 307u);
            c = lerp(rgb(0.08f, 0.2f, 0.05f), rgb(0.02f, 0.05f, 0.02f), depth) * (0.7f + 0.6f * tex);
        }
        if (shadeMushroom(left, x, y, m) || shadeMushroom(small, x, y, m)) c = m;
        return c;
    });
    // Fireflies and a few out-of-focus lights, outside the window.
    Rng rng(3003);
    auto outside = [&](float x, float y) { return x > float(kHalfX) + 24.0f || y > float(kHalfY) + 24.0f; };
    for (int i = 0; i < 53; ++i) {
        float x = rng.range(10.0f, kCanvasWidth - 10.0f), y = rng.range(20.0f, 500.0f);
        float r = rng.range(6.0f, 16.0f);
        if (outside(x, y)) addDot(img, x, y, r, rgb(0.1f, 0.22f, 0.12f) * rng.range(0.2f, 0.5f));
    }
    for (int i = 0; i < 93; ++i) {
        float x = rng.range(10.0f, kCanvasWidth - 10.0f), y = rng.range(20.0f, 500.0f);
        if (!outside(x, y)) continue;
        addDot(img, x, y, 4.0f, rgb(0.35f, 0.5f, 0.1f) * 0.35f);
        addDot(img, x, y, 1.1f, rgb(1.0f, 1.0f, 0.6f) * 0.9f);
    }
    addScreenFrame(img, 0, kHalfX, 0, kHalfY, true, true, rgb(0.36f, 0.2f, 0.09f));
    return save(path, img);
}

// The title card: what is on the screen while the effects load and while
// the music's opening bars play, until the first part.
bool loadingPicture(const std::string& path, Font& bold, Font& light) {
    Image img = canvas();
    paint(img, [](float x, float y) {
        float u = x / kSize, v = y / kSize;
        float n = smoothstep(0.45f, 0.9f, fbm(u * 2.5f, v * 2.5f, 5, 401u));
        return lerp(rgb(0.01f, 0.01f, 0.03f), rgb(0.02f, 0.03f, 0.07f), v) + rgb(0.1f, 0.15f, 0.35f) * (n * 0.35f);
    });
    Rng rng(4004);
    addStarField(img, rng, 667, 0.6f);
    Mask group = canvasMask();
    light.drawCentred(group, "V E L M O R A", 30, kMidX, 140.0f);
    light.drawCentred(group, "presents", 22, kMidX, 176.0f);
    addGlowingText(img, group, rgb(0.85f, 0.8f, 1.0f), rgb(0.7f, 0.65f, 1.0f), 128.0f, 150.0f, rgb(0.2f, 0.15f, 0.5f));
    Mask title = canvasMask();
    int size = bold.fitSize("Plinthor", 440.0f, 110);
    float baseline = 285.0f;
    bold.drawCentred(title, "Plinthor", size, kMidX, baseline);
    addGlowingText(img, title, rgb(1.0f, 1.0f, 1.0f), rgb(0.5f, 0.85f, 1.0f), baseline - float(size) * kCapHeight, baseline, rgb(0.1f, 0.35f, 0.7f));
    Mask line = canvasMask();
    light.drawCentred(line, "a  real - time  journey", 24, kMidX, 352.0f);
    addGlowingText(img, line, rgb(0.8f, 0.9f, 1.0f), rgb(0.75f, 0.85f, 1.0f), 330.0f, 352.0f, rgb(0.1f, 0.2f, 0.4f));
    addRule(img, 312.0f, 150.0f, rgb(0.2f, 0.45f, 0.9f));
    return save(path, img);
}

}  // namespace

// Short names, so that each can be set large.
constexpr GreetingsPlate kGreetings[] = {
    {"text/Sgreets01.jpg", {"Quartz", "Glimra", "Pixmot"}}, {"text/Sgreets02.jpg", {"Tundra", "Vapor", "Cobalt"}},
    {"text/Sgreets03.jpg", {"Ferro", "Moonsa", "Hexdun"}},  {"text/Sgreets04.jpg", {"Lumen", "Octavo", "Brass"}},
    {"text/Sgreets05.jpg", {"Zephyr", "Lynx", "Kiln"}},     {"text/Sgreets06.jpg", {"Milk", "Drift", "Umbra"}},
    {"text/Sgreets07.jpg", {"Salt", "Ember", "Nimbus"}},    {"text/Sgreets08.jpg", {"Moss", "Petal", "Hollow"}},
    {"text/Sgreets09.jpg", {"Moth", "Whale", "Tinder"}},
};

std::span<const GreetingsPlate> greetingsPlates() { return kGreetings; }

bool generatePictures(const std::string& dir) {
    Font bold("DejaVuSans-Bold.ttf");
    Font light("DejaVuSans.ttf");
    Font italic("DejaVuSerif-Italic.ttf");
    if (!bold.ok() || !light.ok() || !italic.ok()) return false;
    bool ok = true;
    ok = loadingPicture(dir + "/loading.jpg", bold, light) && ok;
    ok = starBackground(dir + "/etoile-donuts/bgmap.jpg") && ok;
    ok = gridBackground(dir + "/Hypercube/bgmap.jpg") && ok;
    ok = burstBackground(dir + "/cubes/bgmap.jpg") && ok;
    ok = mushroomPicture(dir + "/champi/champi1.jpg") && ok;

    const std::string text = dir + "/text/";
    ok = logoPlate(text + "logo.jpg", bold) && ok;
    ok = wordPlate(text + "velmora.jpg", bold, "Velmora", 120, {rgb(1.0f, 1.0f, 1.0f), rgb(0.8f, 0.7f, 1.0f), rgb(0.4f, 0.2f, 0.9f)}) && ok;
    ok = wordPlate(text + "presents.jpg", italic, "presents", 120, {rgb(1.0f, 0.97f, 0.9f), rgb(1.0f, 0.8f, 0.5f), rgb(0.8f, 0.4f, 0.1f)}) && ok;
    ok = wordPlate(text + "demo.jpg", bold, "Plinthor", 120, {rgb(1.0f, 1.0f, 1.0f), rgb(0.5f, 0.9f, 1.0f), rgb(0.1f, 0.45f, 0.9f)}) && ok;
    ok = wordPlate(text + "enjoy.jpg", italic, "enjoy", 150, {rgb(1.0f, 1.0f, 0.95f), rgb(1.0f, 0.75f, 0.9f), rgb(0.9f, 0.2f, 0.6f)}) && ok;

    for (const GreetingsPlate& plate : greetingsPlates()) ok = greetingsPlate(dir + "/" + plate.file, bold, plate) && ok;
    return ok;
}

}  // namespace datagen
