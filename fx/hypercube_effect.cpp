// The hypercube effect (see fx/hypercube_effect.h). Projection through
// gluPerspective (libGLU).
#include "fx/hypercube_effect.h"

#include <cmath>
#include <cstdio>

#include "fx/pace.h"
#include "kernel/scan_text.h"
#include "platform/opengl.h"

// The eight corner directions in an order where each entry differs from the one before it in one
// sign, wrapping from the last back to the first; setParam walks cornerIndex through them and init
// starts at (1, 1, 1).
const Vector3 HypercubeEffect::kCorners[8] = {
    {1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1},
};

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// Unpacks AARRGGBB: each shift's low byte survives the GLubyte cast, so 0x80FF0000 gives red 255,
// green 0, blue 0, alpha 128.
void colourBytes(uint32_t c) {
    glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
}

// The alpha byte steps by one up to limit, then falls back to restart.
uint32_t stepAlpha(uint32_t colour, uint32_t limit, uint32_t restart) {
    uint32_t alpha = colour >> 24;
    // With limit 95 and restart 16, alpha 94 becomes 95, while 95 or any alpha above it, such as
    // 200, falls to 16; the RGB bytes are kept.
    alpha = alpha < limit ? alpha + 1 : restart;
    return (colour & kRgbMask) | (alpha << 24);
}

struct Box {
    float x0, x1, y0, y1, z0, z1;  // minus and plus bounds
};

// Six quads: the y+ and y- sides, then z+, z-, x- and x+.
void faces(const Box& b) {
    glBegin(GL_QUADS);
    glVertex3f(b.x1, b.y1, b.z0);
    glVertex3f(b.x0, b.y1, b.z0);
    glVertex3f(b.x0, b.y1, b.z1);
    glVertex3f(b.x1, b.y1, b.z1);

    glVertex3f(b.x1, b.y0, b.z1);
    glVertex3f(b.x0, b.y0, b.z1);
    glVertex3f(b.x0, b.y0, b.z0);
    glVertex3f(b.x1, b.y0, b.z0);

    glVertex3f(b.x1, b.y1, b.z1);
    glVertex3f(b.x0, b.y1, b.z1);
    glVertex3f(b.x0, b.y0, b.z1);
    glVertex3f(b.x1, b.y0, b.z1);

    glVertex3f(b.x1, b.y0, b.z0);
    glVertex3f(b.x0, b.y0, b.z0);
    glVertex3f(b.x0, b.y1, b.z0);
    glVertex3f(b.x1, b.y1, b.z0);

    glVertex3f(b.x0, b.y1, b.z1);
    glVertex3f(b.x0, b.y1, b.z0);
    glVertex3f(b.x0, b.y0, b.z0);
    glVertex3f(b.x0, b.y0, b.z1);

    glVertex3f(b.x1, b.y1, b.z0);
    glVertex3f(b.x1, b.y1, b.z1);
    glVertex3f(b.x1, b.y0, b.z1);
    glVertex3f(b.x1, b.y0, b.z0);
    glEnd();
}

// The four corners of one x side, in the order (y+, z-), (y-, z-), (y-, z+), (y+, z+).
void sideCorners(const Box& b, float x) {
    glVertex3f(x, b.y1, b.z0);
    glVertex3f(x, b.y0, b.z0);
    glVertex3f(x, b.y0, b.z1);
    glVertex3f(x, b.y1, b.z1);
}

// The twelve edges: the loops of the x+ and x- sides, then the four edges along x joining them.
void outline(const Box& b) {
    glBegin(GL_LINE_LOOP);
    sideCorners(b, b.x1);
    glEnd();
    glBegin(GL_LINE_LOOP);
    sideCorners(b, b.x0);
    glEnd();
    glBegin(GL_LINES);
    const float yz[4][2] = {{b.y1, b.z0}, {b.y0, b.z0}, {b.y0, b.z1}, {b.y1, b.z1}};
    for (const auto& p : yz) {
        glVertex3f(b.x1, p[0], p[1]);
        glVertex3f(b.x0, p[0], p[1]);
    }
    glEnd();
}

void cornerPoints(const Box& b) {
    glBegin(GL_POINTS);
    sideCorners(b, b.x1);
    sideCorners(b, b.x0);
    glEnd();
}

}  // namespace

// Phases, size and axis reset on every init; a null string reads as empty.
ErrorCode HypercubeEffect::init(const char* parameters) {
    phaseX = phaseY = phaseZ = -1.0f;
    size = 1.0f;
    axis = kCorners[0];
    cornerIndex = 0;
    unsigned int inner = 0, outer = 0, line = 0;
    int m = 0;
    float point = pointSize, width = lineWidth;
    // Only the fields scanText reports as read are copied, in order, so a short string keeps every
    // later field's earlier value.
    int read = scanText(parameters ? parameters : "", "%x %x %x %f %f %i", &inner, &outer, &line, &point, &width, &m);
    if (read >= 1) innerColour = inner;
    if (read >= 2) outerColour = outer;
    if (read >= 3) lineColour = line;
    if (read >= 4) pointSize = point;
    if (read >= 5) lineWidth = width;
    if (read >= 6) mode = m;
    return Ok;
}

void HypercubeEffect::rotateColours() {
    // With no outer colour only inner and line swap RGB; otherwise the RGBs cycle line to inner,
    // inner to outer, outer to line, inner and line keep their own alpha, and outer takes inner's
    // whole value, alpha included.
    if (outerColour == 0) {
        uint32_t inner = innerColour;
        innerColour = (inner & kAlphaMask) | (lineColour & kRgbMask);
        lineColour = (lineColour & kAlphaMask) | (inner & kRgbMask);
        return;
    }
    uint32_t inner = innerColour, outer = outerColour, line = lineColour;
    innerColour = (inner & kAlphaMask) | (line & kRgbMask);
    outerColour = inner;
    lineColour = (line & kAlphaMask) | (outer & kRgbMask);
}

void HypercubeEffect::setParam(int32_t id, float v) {
    // Each of these moved one step per call on the reference display, which
    // made one call a render: they step with the music time the call stands
    // for (fx/pace.h).
    auto steps = [](PacedSteps& paced) { return paced.take(paramSeconds()); };
    switch (id) {
    case kTurnColoursParam:
        // Only values strictly between 0.04 and 0.05 turn the colours, and only the time of those
        // calls adds to colourSteps_.
        if (v > 0.04f && v < 0.05f)
            for (int64_t n = steps(colourSteps_); n > 0; --n) rotateColours();
        break;
    case kNextCornerParam:
        if (v == 1.0f) {
            const int64_t n = steps(axisSteps_);
            if (n > 0) {
                // Index 6 with three steps due gives (6 + 3) % 8 = 1, the axis (1, 1, -1).
                cornerIndex = int16_t((cornerIndex + n) % 8);
                axis = kCorners[cornerIndex];
            }
        }
        break;
    case kShrinkParam:
        // A value of 0.25 gives size 0.75: inner half edge 0.75, outer 1.5.
        size = 1.0f - v;
        break;
    case kFadeInnerParam:
        // The face alphas climb to 95 and drop back to 16; the line alpha climbs to 255 and drops
        // to 127.
        if (v > 0.04f)
            for (int64_t n = steps(innerSteps_); n > 0; --n) innerColour = stepAlpha(innerColour, 95, 16);
        break;
    case kFadeOuterParam:
        if (v > 0.04f)
            for (int64_t n = steps(outerSteps_); n > 0; --n) outerColour = stepAlpha(outerColour, 95, 16);
        break;
    case kFadeLinesParam:
        if (v > 0.04f)
            for (int64_t n = steps(lineSteps_); n > 0; --n) lineColour = stepAlpha(lineColour, 255, 127);
        break;
    default:
        break;
    }
}

Vector3 HypercubeEffect::innerCentre() const {
    // With all phases at p and axis (1, 1, 1), the centre is (-cos p, -cos p, -sin p); at p = 0
    // that is (-1, -1, 0).
    return {-axis.x * std::cos(phaseX), -axis.y * std::cos(phaseY), -axis.z * std::sin(phaseZ)};
}

void HypercubeEffect::render(float t) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A fixed 4:3 aspect whatever the viewport; the figure sits 10 units out, well within the 0.1
    // to 100 depth range.
    gluPerspective(50.0, 1.3333333333333333, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // With depth testing off the draw order decides what covers what: inner faces, lines and
    // points first, then the outer cube over them.
    glDisable(GL_DEPTH_TEST);
    if (mode != 0) glEnable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    if (mode != 0) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_POINT_SMOOTH);
        glEnable(GL_LINE_SMOOTH);
    }
    glTranslatef(0.0f, 0.0f, -10.0f);
    // t = 0.25 gives 90 degrees.
    glRotatef(t * 360.0f, axis.x, axis.y, axis.z);  // the axis is always a corner direction

    Vector3 centre = innerCentre();
    float e = size;
    Box inner{centre.x - e, centre.x + e, centre.y - e, centre.y + e, centre.z - e, centre.z + e};
    Box outer{-2 * e, 2 * e, -2 * e, 2 * e, -2 * e, 2 * e};

    glLineWidth(lineWidth);
    colourBytes(innerColour);
    faces(inner);
    colourBytes(lineColour);
    outline(inner);
    glPointSize(pointSize);
    cornerPoints(inner);
    colourBytes(outerColour);
    faces(outer);
    colourBytes(lineColour);
    outline(outer);
    cornerPoints(outer);
    colourBytes(lineColour);
    glBegin(GL_LINES);
    // Each sign triple names one corner; the loop joins that corner of the outer box to the same
    // corner of the inner one, giving the eight connecting edges.
    const float signs[8][3] = {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
                               {1, -1, 1}, {-1, -1, 1}, {1, 1, 1},   {-1, 1, 1}};
    for (const auto& s : signs) {
        glVertex3f(s[0] > 0 ? outer.x1 : outer.x0, s[1] > 0 ? outer.y1 : outer.y0, s[2] > 0 ? outer.z1 : outer.z0);
        glVertex3f(s[0] > 0 ? inner.x1 : inner.x0, s[1] > 0 ? inner.y1 : inner.y0, s[2] > 0 ? inner.z1 : inner.z0);
    }
    glEnd();

    // Set after drawing, so each render places the inner cube by the previous render's time.
    phaseX = phaseY = phaseZ = t * 6.4f;

    // Blending and smoothing end off and depth testing ends on, whatever they were before.
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Draws as render does, but puts the phases back so the next render reads the ones it would have
// without this call.
void HypercubeEffect::rehearse(float t) {
    const float x = phaseX, y = phaseY, z = phaseZ;
    render(t);
    phaseX = x;
    phaseY = y;
    phaseZ = z;
}
