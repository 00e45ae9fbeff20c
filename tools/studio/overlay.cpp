// The overlay's text, its layout and its drawing.
#include "tools/studio/overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/opengl.h"
#include "tools/common/bitmap_font.h"

std::string overlayText(double seconds, int32_t part, double fps, double frameMs, bool paused, bool looping) {
    char text[128];
    // snprintf cuts the text to fit the 128-byte buffer, and each flag adds its own two leading
    // spaces only when it is set.
    std::snprintf(text, sizeof text, "t %.2f s  part %d  %.0f fps  %.1f ms%s%s", seconds, int(part), fps, frameMs,
                  paused ? "  paused" : "", looping ? "  loop" : "");
    return text;
}

std::string brokenFileText(const BrokenFile& file) { return file.path + ": " + file.reason; }

namespace {

// Characters of a line at scale in a window width pixels wide.
int columnsAt(int scale, int width) { return (width - 2 * kOverlayMargin * scale) / (kGlyphAdvance * scale); }

// text cut into pieces of at most columns characters, each cut after the
// last space or slash in the second half of the piece where there is one.
std::vector<std::string> wrapped(const std::string& text, size_t columns) {
    std::vector<std::string> pieces;
    size_t at = 0;
    // Each pass takes one piece off the front, so the last piece is the rest, with at most columns
    // characters.
    while (text.size() - at > columns) {
        size_t cut = columns;
        // The backward search can land before at, or in the piece's first half, so such a hit is
        // ignored and the piece is cut hard at columns. With columns 10 and a space at 7, the cut
        // is 8: the space stays at the piece's end.
        const size_t near = text.find_last_of(" /", at + columns - 1);
        if (near != std::string::npos && near >= at + columns / 2) cut = near + 1 - at;
        pieces.push_back(text.substr(at, cut));
        at += cut;
    }
    pieces.push_back(text.substr(at));
    return pieces;
}

}  // namespace

OverlayLayout layoutOverlay(const std::vector<OverlayLine>& lines, int width, int height) {
    OverlayLayout layout;
    // Worked example: a 1280x720 window gives min(3, 2) = 2, so each font pixel covers 2x2 screen
    // pixels.
    layout.scale = std::clamp(std::min(width / 400, height / 300), 1, 3);
    const int columns = columnsAt(layout.scale, width);
    // With the scale at 2 and a height of 720, this gives (720 - 4) / 20 = 35 rows.
    const int rows = (height - kOverlayMargin * layout.scale) / (kOverlayLineHeight * layout.scale);
    // The layout is returned with no lines here, and drawOverlay draws nothing when it has no
    // lines.
    if (columns < 1 || rows < 1) return layout;
    for (const OverlayLine& line : lines)
        for (std::string& piece : wrapped(line.text, size_t(columns))) layout.lines.push_back({piece, line.warning});
    // One row is kept for the count. With 40 lines and 35 rows, 34 lines stay and 6 are counted as
    // hidden. The count line is marked as a warning so it is drawn on red.
    if (int(layout.lines.size()) > rows) {
        const size_t hidden = layout.lines.size() - size_t(rows - 1);
        layout.lines.resize(size_t(rows - 1));
        std::string more = "(" + std::to_string(hidden) + " more)";
        layout.lines.push_back({more.substr(0, size_t(columns)), true});
    }
    return layout;
}

void drawOverlay(const OverlayLayout& layout, int width, int height) {
    if (width <= 0 || height <= 0 || layout.lines.empty()) return;
    // Every attribute and both matrices pushed here are popped in reverse order at the end, which
    // keeps the caller's state.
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

    const float s = float(layout.scale);
    const float margin = float(kOverlayMargin) * s;
    const float lineHeight = float(kOverlayLineHeight) * s;
    // All strips and glyph pixels go into one quad batch. Each strip is drawn before its text so
    // the letters lie on top of it.
    glBegin(GL_QUADS);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const OverlayLine& line = layout.lines[i];
        const float top = margin + float(i) * lineHeight;
        // The strip spans a margin on either side of the text's width and starts at the window's
        // left edge.
        const float right = margin * 2 + float(kGlyphAdvance) * s * float(line.text.size());
        if (line.warning) glColor4f(0.55f, 0.0f, 0.0f, 0.8f);
        else glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
        glVertex2f(0, top - margin);
        glVertex2f(right, top - margin);
        glVertex2f(right, top + lineHeight - margin);
        glVertex2f(0, top + lineHeight - margin);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        for (size_t c = 0; c < line.text.size(); ++c) {
            const uint8_t* rows = glyphRows(line.text[c]);
            for (int y = 0; y < kGlyphHeight; ++y)
                for (int x = 0; x < kGlyphWidth; ++x) {
                    // Bit 4 is a glyph row's leftmost column, and each next column is one bit
                    // lower. Each set bit becomes an s by s square.
                    if (!(rows[y] & (16 >> x))) continue;
                    const float left = margin + (float(c) * float(kGlyphAdvance) + float(x)) * s;
                    const float py = top + float(y) * s;
                    glVertex2f(left, py);
                    glVertex2f(left + s, py);
                    glVertex2f(left + s, py + s);
                    glVertex2f(left, py + s);
                }
        }
    }
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
