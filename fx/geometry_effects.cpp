// The grid, card, tunnel and fan effects (see fx/geometry_effects.h).
// Projections and the fan's look-at come from libGLU; the card's texture
// from loadSharedTexture (modules/shared_loads.h); random draws from fx/random.h.
#include "fx/geometry_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fx/clip_matrix.h"
#include "fx/pace.h"
#include "fx/random.h"
#include "fx/texture_effects.h"
#include "kernel/scan_text.h"
#include "modules/shared_loads.h"
#include "platform/opengl.h"

void drawSolidCube(float edge) {
    const float h = edge * 0.5f;
    // Normal, then four corners counter-clockwise seen from outside.
    static const float kFaces[6][5][3] = {
        {{1, 0, 0}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, 0, 0}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{0, 1, 0}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{0, -1, 0}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{0, 0, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 0, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    };
    glBegin(GL_QUADS);
    for (const auto& face : kFaces) {
        glNormal3fv(face[0]);
        for (int k = 1; k < 5; ++k) glVertex3f(face[k][0] * h, face[k][1] * h, face[k][2] * h);
    }
    glEnd();
}

// ---- "Kel_trans"

double SquareGridEffect::spinAngle() const {
    return std::fmod(state().gridSpinSeconds * (2.4 * kReferenceRendersPerSecond), 360.0);
}

void SquareGridEffect::elapse(double seconds) {
    if (seconds > 0.0) state().gridSpinSeconds += seconds;
}

SquareGridEffect::SquareGridEffect() { fillGrid(); }

void SquareGridEffect::fillGrid() {
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) points[i * kRows + j] = {-12.0f + 2.0f * float(i), -8.0f + 2.0f * float(j), 0.0f};
}

ErrorCode SquareGridEffect::init(const char* parameters) {
    fillGrid();
    unsigned int c = colour;
    float sx = speedX, sy = speedY;
    int read = scanText(parameters ? parameters : "", "%f %f %x", &sx, &sy, &c);
    if (read >= 1) speedX = sx;
    if (read >= 2) speedY = sy;
    if (read >= 3) colour = c;
    return Ok;
}

void SquareGridEffect::setParam(int32_t, float v) {
    for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j < kRows; ++j) {
            Vector3& p = points[i * kRows + j];
            p = {-12.0f + 2.0f * float(i), -8.0f + 2.0f * float(j), 0.0f};
            if (i % 2 == 1 && j % 2 == 1) p.x += v * speedX * 96.0f;
            if (i % 2 == 0 && j % 2 == 0) p.y += v * speedY * 56.0f;
        }
    }
}

namespace {

// v turned by angle degrees about the axis (x, y, z), the rotation glRotatef makes.
Vector3 rotated(const Vector3& v, float angle, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    const float radians = angle * 0.017453292f;
    const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    return {(x * x * t + c) * v.x + (x * y * t - z * s) * v.y + (x * z * t + y * s) * v.z,
            (y * x * t + z * s) * v.x + (y * y * t + c) * v.y + (y * z * t - x * s) * v.z,
            (x * z * t - y * s) * v.x + (y * z * t + x * s) * v.y + (z * z * t + c) * v.z};
}

}  // namespace

void SquareGridEffect::render(float) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333333333333333, 0.1, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
    glEnable(GL_BLEND);

    const float a = float((colour >> 24) & 0xFFu) / 255.0f;
    const float r = float((colour >> 16) & 0xFFu) / 255.0f;
    const float g = float((colour >> 8) & 0xFFu) / 255.0f;
    const float b = float(colour & 0xFFu) / 255.0f;
    // Each square is placed by its own translate-and-rotate. The squares are
    // turned here and sent as one batch of quads: 480 matrix loads and
    // primitives per render cost the rasterizer far more than the pixels do.
    // A square whose alpha clamps to 0 adds nothing (the frame's alpha is 1)
    // and is skipped.
    Vector3 last{};
    double angle = spinAngle() - 2.4;
    glBegin(GL_QUADS);
    for (float s = 0.0f; s < 1.0f; s += 0.2f) {
        const bool visible = a - s > 0.0f;
        for (int i = 0; i < kColumns; ++i) {
            for (int j = 0; j < kRows; ++j) {
                const float k = float(i + j);
                const Vector3& p = points[i * kRows + j];
                last = p;
                angle += 0.005;
                if (!visible) continue;
                glColor4f(0.1f + k * r, 0.1f + k * g, 0.1f + k * b, a - s);
                const Vector3 corners[4] = {{1 - s, 1 - s, s}, {-1 - s, 1 - s, s}, {-1 - s, -1 - s, s}, {1 - s, -1 - s, s}};
                // Even columns in even rows spin about a zero axis: left unturned.
                const bool turned = i % 2 != 0 || j % 2 != 0;
                for (const Vector3& c : corners) {
                    Vector3 v = turned ? rotated(c, float(angle), 0.0f, float(i % 2), float(j % 2)) : c;
                    glVertex3f(v.x + p.x, v.y + p.y, v.z - 20.0f);
                }
            }
        }
    }
    glEnd();
    // Leave the last square's matrix, as drawing square by square would.
    glLoadIdentity();
    glTranslatef(last.x, last.y, -20.0f);
    glRotatef(float(angle), 0.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// ---- "Kel_champi"

SpinningCardEffect::Counters SpinningCardEffect::counters(double renders) {
    // The render that ended at renders read the counters one render earlier.
    double at = std::fmod(std::max(0.0, renders - 1.0), kCycleRenders);
    if (at < kSpinRenders) return {};
    return {true, float(std::min(180.0, at - kSpinRenders - 180.0))};
}

void SpinningCardEffect::elapse(double seconds) {
    if (seconds > 0.0) state().cardRenders += seconds * kReferenceRendersPerSecond;
}

ErrorCode SpinningCardEffect::init(const char* parameters) {
    return loadSharedTexture(parameters ? parameters : "", &texture);
}

void SpinningCardEffect::setParam(int32_t, float) {}

namespace {
void flatQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float z) {
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x2, y2, z);
    glVertex3f(x3, y3, z);
    glEnd();
}
}  // namespace

bool SpinningCardEffect::modulateByWhite = false;

void SpinningCardEffect::render(float t) {
    const int32_t a = state().random.next() / 3250;

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50.0, 1.3333333333333333, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);

    glColor3f(0, 0, 0);
    flatQuad(-5, 5, 5, 5, 5, -5, -5, -5, -5.0f);

    const float bars[4][8] = {
        {-1.3f, 5, -1.1f, 5, -1.1f, -5, -1.3f, -5},
        {1.3f, 5, 1.1f, 5, 1.1f, -5, 1.3f, -5},
        {-5, 1.7f, 5, 1.7f, 5, 1.5f, -5, 1.5f},
        {-5, -1.7f, 5, -1.7f, 5, -1.5f, -5, -1.5f},
    };
    for (const auto& q : bars) {
        glLoadIdentity();
        glColor3f(1, 1, 1);
        flatQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], -4.9f);
    }

    const Counters now = counters(state().cardRenders);
    glTranslatef(0, 0, -2);
    glRotatef(now.tumble * t + float(a), 0, 1, 0);
    if (now.tumbling) glRotatef((now.tumble * now.tumble + float(a)) * 0.0055555557f, 1, 0, 0);

    glTranslatef(-0.5f, -0.5f, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    if (modulateByWhite) {
        drawUnitQuad();
    } else {
        // The card is a picture, opaque: modulated by opaque white and
        // scaled by its alpha of 1, each texel adds itself. Replacing and
        // adding skip both multiplies, the same sums at less cost.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBlendFunc(GL_ONE, GL_ONE);
        drawUnitQuad();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 0);
}

// ---- "fx_cubes"

bool CubeTunnelEffect::drawEveryCube = false;

ErrorCode CubeTunnelEffect::init(const char*) { return Ok; }

void CubeTunnelEffect::setParam(int32_t, float) {}

CubeTunnelEffect::Turn CubeTunnelEffect::turnOf(float t, int i) {
    const float f = t * 360.0f;
    return {f * 0.2f, f * std::sin(float(i)) * 0.2f};
}

void CubeTunnelEffect::render(float t) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50.0, 1.3333333333333333, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glClearColor(0, 0, 0, 0);

    for (int i = 0; i < 20; ++i) {
        const float fi = float(i);
        glTranslatef(0, 0, -20);
        const float red = 2.0f * std::sin(fi), green = std::cos(fi), blue = 3.0f * std::cos(fi);
        const float alpha = 0.5f * std::sin(fi) * std::cos(fi);
        glColor4f(red, green, blue, alpha);
        const Turn turn = turnOf(t, i);
        // A zero axis (the first cube, or t = 0) leaves the cube unturned.
        if (turn.axisX != 0.0f && std::isfinite(turn.axisX)) glRotatef(turn.angle, turn.axisX, 0, 0);
        // The colour is clamped to 0..1 before the blend adds colour x alpha,
        // so a cube whose alpha, or all of whose channels, clamp to 0 adds
        // nothing: 15 of the 20, the nearest and largest among them. Its
        // pixels would cost most of the layer's fill for no change.
        const bool addsLight = alpha > 0.0f && (red > 0.0f || green > 0.0f || blue > 0.0f);
        if (addsLight || drawEveryCube) drawSolidCube(10.0f);
    }
    glDisable(GL_BLEND);
}

// ---- "fx_lines"

bool LineFanEffect::drawEveryTriangle = false;

ErrorCode LineFanEffect::init(const char*) {
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float scale = 3.0518509e-05f;
    red = float(state().random.next()) * scale;
    green = float(state().random.next()) * scale;
    blue = float(state().random.next()) * scale;
    return Ok;
}

void LineFanEffect::setParam(int32_t, float) {}

namespace {
constexpr double kUpX = 0.0, kUpY = 1.0, kUpZ = 50.0;
}

Vector3 LineFanEffect::eyeAt(float t) {
    return {8.0f * std::sin(0.01f * t), 3.0f * std::sin(0.02f * t), 10.0f * std::sin(0.005f * t)};
}

bool LineFanEffect::lookAtUsable(float t) {
    const Vector3 eye = eyeAt(t);
    const double fx = -double(eye.x), fy = -double(eye.y), fz = -double(eye.z);
    const double forward = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (!(forward > 1e-6)) return false;  // also false for NaN
    const double sx = fy * kUpZ - fz * kUpY, sy = fz * kUpX - fx * kUpZ, sz = fx * kUpY - fy * kUpX;
    const double up = std::sqrt(kUpX * kUpX + kUpY * kUpY + kUpZ * kUpZ);
    return std::sqrt(sx * sx + sy * sy + sz * sz) > 1e-6 * forward * up;
}

namespace {

// Where a triangle can land: the product of the projection and modelview
// matrices the fan draws under. None when the turns would not apply to the
// modelview (another matrix mode is current), or when triangles are drawn
// as outlines or corner points, whose width can reach past the clip volume.
struct ClipView {
    bool known = false;
    double m[16] = {};  // column-major, as GL keeps it
    // Which side face culling drops: +1 counter-clockwise triangles (as
    // seen in the window), -1 clockwise ones, 0 none.
    int culled = 0;
};

ClipView currentClipView() {
    ClipView view;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (mode != GL_MODELVIEW) return view;
    GLint fill[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, fill);
    if (fill[0] != GL_FILL || fill[1] != GL_FILL) return view;
    currentClipMatrix(view.m);
    view.known = true;
    if (glIsEnabled(GL_CULL_FACE)) {
        GLint cull = 0, front = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        glGetIntegerv(GL_FRONT_FACE, &front);
        const int frontSide = front == GL_CW ? -1 : 1;
        if (cull == GL_BACK) view.culled = -frontSide;
        if (cull == GL_FRONT) view.culled = frontSide;
    }
    return view;
}

// True when the triangle makes no fragment: it faces the side culling drops,
// or no point of it lies within the clip volume, each by a margin far wider
// than the float rounding of GL's own transform. The corners are turned as
// glRotatef(spin, z), glRotatef(tilt, x) and glTranslatef(shift, 1, 0) turn
// them; the triangle is clipped against each widened plane in turn, in clip
// coordinates, as GL clips it.
bool triangleMakesNoFragment(const ClipView& view, float spin, float tilt, float shift, const Vector3 (&corners)[3]) {
    if (!view.known) return false;
    constexpr double kDegrees = 3.14159265358979323846 / 180.0;
    const double cz = std::cos(double(spin) * kDegrees), sz = std::sin(double(spin) * kDegrees);
    const double cx = std::cos(double(tilt) * kDegrees), sx = std::sin(double(tilt) * kDegrees);
    struct Clip {
        double c[4];
    };
    // A plane adds at most one corner to a convex polygon. Room for twice as
    // many covers a sliver that rounding makes zigzag; past that the
    // triangle is drawn.
    constexpr int kMost = 32;
    Clip polygon[kMost], clipped[kMost];
    int count = 3;
    double scale = 0;  // the largest sum of magnitudes behind a clip coordinate
    for (int n = 0; n < 3; ++n) {
        const double x0 = double(corners[n].x) + double(shift), y0 = double(corners[n].y) + 1.0, z0 = double(corners[n].z);
        const double y1 = y0 * cx - z0 * sx, z1 = y0 * sx + z0 * cx;
        const double p[4] = {x0 * cz - y1 * sz, x0 * sz + y1 * cz, z1, 1.0};
        for (int row = 0; row < 4; ++row) {
            double sum = 0, size = 0;
            for (int k = 0; k < 4; ++k) {
                sum += view.m[k * 4 + row] * p[k];
                size += std::fabs(view.m[k * 4 + row] * p[k]);
            }
            if (!std::isfinite(sum)) return false;
            polygon[n].c[row] = sum;
            scale = std::max(scale, size);
        }
    }
    // Facing is the sign of the area in the window. With every w positive it
    // is the sign of the determinant of the corners' (x, y, w).
    const Clip& a = polygon[0];
    const Clip& b = polygon[1];
    const Clip& c = polygon[2];
    if (view.culled != 0 && a.c[3] > 0 && b.c[3] > 0 && c.c[3] > 0) {
        const double terms[6] = {a.c[0] * b.c[1] * c.c[3], b.c[0] * c.c[1] * a.c[3], c.c[0] * a.c[1] * b.c[3],
                                 -c.c[0] * b.c[1] * a.c[3], -a.c[0] * c.c[1] * b.c[3], -b.c[0] * a.c[1] * c.c[3]};
        double det = 0, size = 0;
        for (double term : terms) {
            det += term;
            size += std::fabs(term);
        }
        if (det * view.culled > 1e-4 * size) return true;
    }
    const double slack = 1e-4 * scale + 1e-30, widen = 1.0 + 1e-4;
    for (int plane = 0; plane < 6; ++plane) {
        if (count > kMost / 2) return false;
        const int axis = plane / 2;
        const double sign = plane % 2 ? -1.0 : 1.0;
        // Inside where sign * c[axis] <= w * widen + slack.
        auto inside = [&](const Clip& v) { return v.c[3] * widen + slack - sign * v.c[axis]; };
        int kept = 0;
        for (int n = 0; n < count; ++n) {
            const Clip& from = polygon[n];
            const Clip& to = polygon[(n + 1) % count];
            const double dFrom = inside(from), dTo = inside(to);
            if (dFrom >= 0) clipped[kept++] = from;
            if ((dFrom >= 0) != (dTo >= 0)) {
                const double f = dFrom / (dFrom - dTo);
                Clip v;
                for (int k = 0; k < 4; ++k) v.c[k] = from.c[k] + f * (to.c[k] - from.c[k]);
                clipped[kept++] = v;
            }
        }
        if (kept == 0) return true;
        count = kept;
        std::copy(clipped, clipped + kept, polygon);
    }
    return false;
}

}  // namespace

void LineFanEffect::render(float t) {
    glClearColor(0, 0, 0, 0);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);

    glPushMatrix();
    // At t = 0 the eye sits on the target: no view direction, so no look-at.
    if (lookAtUsable(t)) {
        const Vector3 eye = eyeAt(t);
        gluLookAt(eye.x, eye.y, eye.z, 0, 0, 0, kUpX, kUpY, kUpZ);
    }
    glTranslatef(0, 0, 0);
    // Under the background's unit-square view most of the fan faces away or
    // lies outside the thin depth range, for seconds on end. Each triangle is
    // a draw of its own, and one that makes no pixel costs the rasterizer
    // nearly what one that does costs.
    const ClipView view = drawEveryTriangle ? ClipView{} : currentClipView();
    trianglesDrawn = 0;
    for (int i = 0; i < 100; ++i) {
        const float fi = float(i);
        const float k = fi * 0.01f;
        const float spin = fi * t * 0.02f, tilt = 60.0f * std::sin(0.02f * fi), shift = 3.0f * std::sin(0.065f * fi);
        const Vector3 corners[3] = {{2 * k + 1, 0, 0}, {0, 1, 0}, {-1, 1, 0}};
        // The last is drawn in any case, so the colour and vertex layout the
        // fan leaves to the next layer never depend on what was left out.
        if (i < 99 && triangleMakesNoFragment(view, spin, tilt, shift, corners)) continue;
        ++trianglesDrawn;
        glPushMatrix();
        glRotatef(spin, 0, 0, 1);
        glRotatef(tilt, 1, 0, 0);
        glTranslatef(shift, 1, 0);
        glBegin(GL_TRIANGLES);
        glColor3f(red, green, blue);
        glVertex3f(corners[0].x, corners[0].y, corners[0].z);
        glColor3f(0, 0, 0);
        glVertex3f(corners[1].x, corners[1].y, corners[1].z);
        glColor3f(k, k, k);
        glVertex3f(corners[2].x, corners[2].y, corners[2].z);
        glEnd();
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glPopMatrix();
}
