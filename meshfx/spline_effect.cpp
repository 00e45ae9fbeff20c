// The spline effect (see meshfx/spline_effect.h). Paths come from
// modules/spline_path.h.
#include "meshfx/spline_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/scan_text.h"
#include "platform/opengl.h"

namespace {

Vector3 lerp(const Vector3& from, const Vector3& to, float a) {
    return {(1 - a) * from.x + a * to.x, (1 - a) * from.y + a * to.y, (1 - a) * from.z + a * to.z};
}

float distance(const Vector3& p, const Vector3& q) {
    const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint8_t clampByte(float value) {
    if (!(value > 0.0f)) return 0;
    return value >= 255.0f ? 255 : uint8_t(int32_t(value));
}

}  // namespace

bool SplineEffect::readsBinary(const char* fileName) {
    const size_t length = std::strlen(fileName);
    return length >= 4 && (fileName[length - 4] == 'b' || fileName[length - 4] == 'B');
}

// Fields are taken in order and only as far as the scan reached, so a short parameter string keeps
// the earlier colour, width, mode or length. The echo amount is reset to zero on each init, while
// the twist keeps its value. The path list is replaced even when no file name was read.
ErrorCode SplineEffect::init(const char* parameters) {
    echoAmount = 0.0f;
    unsigned int c = colour;
    float width = lineWidth, length = trailLength;
    int m = mode;
    char file[1024] = {};
    int read = scanText(parameters ? parameters : "", "%x  %f  %1023s  %d  %f", &c, &width, file, &m, &length);
    if (read >= 1) colour = c;
    if (read >= 2) lineWidth = width;
    if (read >= 4) mode = m;
    if (read >= 5) trailLength = length;
    paths = readsBinary(file) ? readSplinePathsBinary(file) : readSplinePathsText(file);
    return Ok;
}

void SplineEffect::setParam(int32_t id, float value) {
    if (id == kEchoAmountParam) echoAmount = value;
    // The twist arrives in turns and is stored in degrees, so 0.5 becomes 180.
    if (id == kEchoTwistParam) echoTwist = value * 360.0f;
}

// With e = amount × 25, n = whole part of e copies. Copy i is scaled by 1 + 0.04i, turned i ×
// twist × 0.04 degrees, and faded by 1 − i/n. The last copy is also scaled by the fraction of e.
// Example: amount 0.1 and alpha 255 give e = 2.5 and n = 2: copy 0 is alpha 255 at scale 1, copy 1
// is 0.5 × 0.5 × 255 = 63 at scale 1.04.
std::vector<SplineEffect::Echo> SplineEffect::echoes() const {
    std::vector<Echo> out;
    const float e = echoAmount * 25.0f;
    // A NaN amount fails both tests, as does e below 1 or above kMaxEchoes, and returns no copies.
    if (!(e >= 1.0f) || !(e <= float(kMaxEchoes))) return out;
    const int32_t n = int32_t(e);
    const float alpha = float(colour >> 24);
    for (int32_t i = 0; i < n; ++i) {
        const float keep = 1.0f - float(i) / float(n);
        const float a = i == n - 1 ? keep * (e - float(n)) * alpha : keep * alpha;
        out.push_back({1.0f + 0.04f * float(i), float(i) * echoTwist * 0.04f, clampByte(a)});
    }
    return out;
}

// Depth testing stays on for every pass, so the strips are hidden behind earlier layers' depth.
// The strips themselves write no depth.
void SplineEffect::render(float t) {
    glEnable(GL_DEPTH_TEST);
    pass(t);
    // pass reads the member colour, so each echo swaps in its own alpha byte and the original is
    // restored afterwards.
    const uint32_t saved = colour;
    for (const Echo& echo : echoes()) {
        // The echoes transform the modelview whatever matrix was selected.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glScalef(echo.scale, echo.scale, echo.scale);
        glRotatef(echo.angle, 0, 0, 1);
        colour = (saved & 0x00FFFFFFu) | (uint32_t(echo.alpha) << 24);
        pass(t);
        glPopMatrix();
    }
    colour = saved;
}

void SplineEffect::pass(float t) {
    for (int32_t p = 0; p < paths.size(); ++p) {
        SplinePath* path = paths[p];
        if (!path || path->pointCount() < 1) continue;
        // Every mode other than 2 builds a trail, but drawTrail sends vertices only for modes 0
        // and 1. The shared trail buffer is rebuilt for each path.
        if (mode == 2) {
            drawPath(*path);
        } else {
            buildTrail(*path, t);
            drawTrail();
        }
    }
}

// The head sits at u = m × t along the points. Example: m = 10 and t = 0.35 give u = 3.5, so k = 3
// and f = 0.5, and the head lies halfway between points 3 and 4. Points 3, 2, 1, 0 are then
// appended while the running length is below trailLength.
void SplineEffect::buildTrail(SplinePath& path, float t) {
    trail.clear();
    const int32_t m = path.pointCount();
    if (m < 1) return;
    int32_t k = 0;
    float f = 0.0f;
    const float u = float(m) * t;
    if (!(u >= 0.0f)) {  // before the first point (or no number): the head on the first point
        k = 0;
        f = 0.0f;
    } else if (u >= float(m - 1)) {  // beyond the last point: the head on the last point
        k = m - 1;
        f = 0.0f;
    } else {
        k = int32_t(u);
        f = u - float(k);
    }
    Vector3 current, next;
    path.getPoint(current, k);
    if (k + 1 < m) path.getPoint(next, k + 1);
    else next = current;
    trail.push_back({f * next.x + (1 - f) * current.x, f * next.y + (1 - f) * current.y, f * next.z + (1 - f) * current.z});
    trail.push_back(current);
    float running = distance(trail[0], trail[1]);
    for (int32_t i = k - 1; i >= 0 && running < trailLength; --i) {
        Vector3 p;
        path.getPoint(p, i);
        running += distance(trail.back(), p);
        trail.push_back(p);
    }
    // An overshoot pulls the last point back along its segment so the total equals trailLength.
    // Example: running 5, limit 4, last segment 2 give a = (4 − 3) / 2 = 0.5, the segment's
    // midpoint. A zero-length segment is left alone to avoid dividing by zero.
    if (running > trailLength) {
        const size_t last = trail.size() - 1;
        const float segment = distance(trail[last - 1], trail[last]);
        if (segment > 0.0f) {
            float a = (trailLength - (running - segment)) / segment;
            a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
            trail[last] = lerp(trail[last - 1], trail[last], a);
        }
    }
}

// Alpha is scaled by (n − i)/(n − 1) and clamped. Example: n = 5 and alpha 200 give 250 at the
// head and 50 at the last point.
uint8_t SplineEffect::fadeAlpha(int32_t i, int32_t n, uint32_t alpha) {
    if (n < 2) return clampByte(float(alpha));
    return clampByte(float(n - i) / float(n - 1) * float(alpha));
}

namespace {
// Lighting is turned off so that glColor alone sets the line colour.
void stripState(float lineWidth) {
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glLineWidth(lineWidth);
}

// Lighting stays disabled and line smoothing enabled after this call.
void stripDone() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
}  // namespace

void SplineEffect::drawPath(SplinePath& path) {
    stripState(lineWidth);
    // The colour is AARRGGBB, so the shifts pick out red, green, blue and then alpha. The GLubyte
    // casts keep only the low byte of each.
    glColor4ub(GLubyte(colour >> 16), GLubyte(colour >> 8), GLubyte(colour), GLubyte(colour >> 24));
    glBegin(GL_LINE_STRIP);
    const int32_t m = path.pointCount();
    for (int32_t i = 0; i < m; ++i) {
        Vector3 p;
        path.getPoint(p, i);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    stripDone();
}

void SplineEffect::drawTrail() {
    stripState(lineWidth);
    const GLubyte r = GLubyte(colour >> 16), g = GLubyte(colour >> 8), b = GLubyte(colour);
    const int32_t n = int32_t(trail.size());
    glBegin(GL_LINE_STRIP);
    if (mode == 0) {
        glColor4ub(r, g, b, GLubyte(colour >> 24));
        for (const Vector3& p : trail) glVertex3f(p.x, p.y, p.z);
    } else if (mode == 1) {
        for (int32_t i = 0; i < n; ++i) {
            glColor4ub(r, g, b, fadeAlpha(i, n, colour >> 24));
            glVertex3f(trail[size_t(i)].x, trail[size_t(i)].y, trail[size_t(i)].z);
        }
    }
    glEnd();
    stripDone();
}
