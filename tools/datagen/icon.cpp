// The icon (icon.h): shapes are judged per pixel by their distance, in
// pixels, so every size gets its own clean edges without supersampling. The
// files are written by the tools' PNG writer (tools/common/png_file.h).
#include "tools/datagen/icon.h"

#include <algorithm>
#include <cmath>

#include "tools/common/png_file.h"
#include "tools/datagen/datagen.h"

namespace datagen {

namespace {

struct Point {
    float x = 0.0f, y = 0.0f;
};

struct Edge {
    Point a, b;
    float brightness = 1.0f;  // the inner cube glows less than the outer
};

float distanceToSegment(Point p, Point a, Point b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2) : 0.0f;
    float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Signed distance to a rounded square centred at c with half side h and
// corner radius r (negative inside).
float roundedSquare(Point p, float c, float h, float r) {
    float qx = std::fabs(p.x - c) - (h - r), qy = std::fabs(p.y - c) - (h - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

void rotate(float& a, float& b, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    float na = a * c - b * s, nb = a * s + b * c;
    a = na;
    b = nb;
}

// The hypercube's 32 edges (or, below 48 pixels, only its outer cube's 12,
// which stay readable), turned and projected 4D -> 3D -> 2D, fitted into
// the middle of a size x size square.
std::vector<Edge> hypercubeEdges(int size) {
    const bool full = size >= 48;
    Point projected[16];
    float wOf[16];
    for (int i = 0; i < 16; ++i) {
        float v[4] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, i & 8 ? 1.0f : -1.0f};
        if (!full) v[3] = 1.0f;  // every vertex on the outer cube
        rotate(v[0], v[3], 0.16f);
        wOf[i] = v[3];
        float k = 1.0f / (3.2f - v[3]);  // into 3D
        float x = v[0] * k, y = v[1] * k, z = v[2] * k;
        rotate(x, z, 0.55f);
        rotate(y, z, 0.42f);
        float m = 1.0f / (2.6f - z);  // onto the picture
        projected[i] = {x * m, -y * m};
    }
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Point& p : projected) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float span = std::max(maxX - minX, maxY - minY);
    const float scale = float(size) * (full ? 0.66f : 0.60f) / span;
    const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
    for (Point& p : projected) p = {(p.x - cx) * scale + float(size) * 0.5f, (p.y - cy) * scale + float(size) * 0.5f};

    std::vector<Edge> edges;
    for (int i = 0; i < 16; ++i)
        for (int bit = 0; bit < (full ? 4 : 3); ++bit) {
            int j = i | (1 << bit);
            if (j == i || (!full && (i & 8) == 0)) continue;
            float w = (wOf[i] + wOf[j]) * 0.5f;
            edges.push_back({projected[i], projected[j], full ? 0.55f + 0.45f * clamp01(w * 0.5f + 0.5f) : 1.0f});
        }
    return edges;
}

}  // namespace

std::vector<uint8_t> drawIcon(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4, 0);
    const std::vector<Edge> edges = hypercubeEdges(size);
    const float s = float(size);
    const float core = std::max(1.0f, s / 48.0f);  // line width in pixels
    const float glow = std::max(1.0f, s / 22.0f);  // the glow's spread
    const Vec3 coreColour{1.0f, 0.93f, 0.78f}, glowColour{0.30f, 0.62f, 1.0f};

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Point p{float(x) + 0.5f, float(y) + 0.5f};
            // The plate: a dark violet to night-blue gradient, a soft light
            // in its middle and a thin lighter rim.
            float d = roundedSquare(p, s * 0.5f, s * 0.47f, s * 0.18f);
            float alpha = clamp01(0.5f - d);
            if (alpha <= 0.0f) continue;
            float v = p.y / s;
            Vec3 c{mix(0.17f, 0.03f, v), mix(0.09f, 0.04f, v), mix(0.30f, 0.12f, v)};
            float rx = p.x / s - 0.5f, ry = p.y / s - 0.5f;
            c = c + Vec3{0.16f, 0.10f, 0.30f} * std::exp(-(rx * rx + ry * ry) / 0.08f);
            c = c + Vec3{0.40f, 0.32f, 0.65f} * (0.6f * clamp01(1.0f - std::fabs(d + 0.8f)));

            for (const Edge& e : edges) {
                float dist = distanceToSegment(p, e.a, e.b);
                float g = std::exp(-(dist * dist) / (glow * glow)) * 0.30f * e.brightness;
                float k = clamp01(core * 0.5f + 0.5f - dist) * e.brightness;
                c = c + glowColour * g + coreColour * k;
            }
            uint8_t* out = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            out[0] = uint8_t(std::lround(clamp01(c.x) * 255.0f));
            out[1] = uint8_t(std::lround(clamp01(c.y) * 255.0f));
            out[2] = uint8_t(std::lround(clamp01(c.z) * 255.0f));
            out[3] = uint8_t(std::lround(alpha * 255.0f));
        }
    return rgba;
}

bool writeIconFile(const std::string& path, int size) {
    const std::vector<uint8_t> png = encodePng(size, size, PngPixels::Rgba, drawIcon(size));
    return !png.empty() && writeBytes(path, png);
}

bool generateIcons(const std::string& dir) {
    bool ok = makeDirectory(dir);
    for (int size : kIconSizes) {
        std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size);
        if (!ok || !makeDirectory(folder) || !makeDirectory(folder + "/apps")) return false;
        ok = writeIconFile(folder + "/apps/quillon.png", size) && ok;
    }
    return ok;
}

}  // namespace datagen
