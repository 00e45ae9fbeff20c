// The overlay's text, its font and its drawing.
#include "tools/studio/overlay.h"

#include <cstdio>
#include <cstring>

#include "platform/opengl.h"

namespace {

struct Glyph {
    char c;
    uint8_t rows[5];
};

// Rows top to bottom, bit 2 left.
constexpr Glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'-', {0, 0, 7, 0, 0}}, {' ', {0, 0, 0, 0, 0}}, {'a', {0, 6, 1, 7, 7}}, {'d', {1, 1, 7, 5, 7}},
    {'e', {0, 7, 7, 4, 7}}, {'f', {3, 4, 7, 4, 4}}, {'l', {6, 2, 2, 2, 7}}, {'m', {0, 7, 7, 7, 5}},
    {'o', {0, 7, 5, 5, 7}}, {'p', {0, 7, 5, 7, 4}}, {'r', {0, 7, 4, 4, 4}}, {'s', {0, 7, 6, 1, 7}},
    {'t', {2, 7, 2, 2, 3}}, {'u', {0, 5, 5, 5, 7}},
};

}  // namespace

std::string overlayText(double seconds, int32_t part, double fps, double frameMs, bool paused, bool looping) {
    char text[128];
    std::snprintf(text, sizeof text, "t %.2f s  part %d  %.0f fps  %.1f ms%s%s", seconds, int(part), fps, frameMs,
                  paused ? "  paused" : "", looping ? "  loop" : "");
    return text;
}

bool overlayGlyph(char c, uint8_t rows[5]) {
    for (const Glyph& g : kFont) {
        if (g.c != c) continue;
        std::memcpy(rows, g.rows, 5);
        return true;
    }
    std::memset(rows, 0, 5);
    return false;
}

void drawOverlay(const std::string& text, int width, int height, int scale) {
    if (width <= 0 || height <= 0 || scale <= 0) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);  // y down from the top
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const int advance = 4 * scale;
    const float margin = float(scale) * 2;
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    const float stripRight = margin * 2 + float(advance) * float(text.size());
    const float stripBottom = margin * 2 + float(5 * scale);
    glVertex2f(0, 0);
    glVertex2f(stripRight, 0);
    glVertex2f(stripRight, stripBottom);
    glVertex2f(0, stripBottom);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t rows[5];
        overlayGlyph(text[i], rows);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) {
                if (!(rows[y] & (4 >> x))) continue;
                const float left = margin + float(int(i) * advance + x * scale);
                const float top = margin + float(y * scale);
                glVertex2f(left, top);
                glVertex2f(left + float(scale), top);
                glVertex2f(left + float(scale), top + float(scale));
                glVertex2f(left, top + float(scale));
            }
    }
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
