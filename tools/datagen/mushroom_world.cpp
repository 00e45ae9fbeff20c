// The mushroom world, laid out along the journey (tools/datagen/journey.h).
//
// The ground is one height field. Each region has its own cross profile
// (the ground's height over the region's floor at a distance from the
// flight); a point of the world takes the profiles of the stations nearest
// it, blended smoothly where two stretches of the flight are about equally
// near, plus gentle noise that grows with the distance. Its mesh is a
// quadtree whose cells grow with the distance from the flight: fine where
// the camera passes, coarse far off, where small facets would flicker.
//
// The light shines from behind the flight and above (kLight), so the shapes
// are made to face back along the flight: slopes rise towards the camera
// or across it, never steeply away from it; standing stones, arches and
// bridges are wedges whose edge points into the light, so every face the
// camera meets is lit and the faces turned from the light look ahead,
// where the camera never looks back from; mushroom caps are bells, whose
// hollow faces the camera from below on its lit side.
#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>

#include "tools/datagen/journey.h"

namespace datagen {

namespace {

using Points = std::vector<std::pair<float, float>>;

// ---------------------------------------------------------------------------
// The ground

// The height the climb's sides keep to, about the plain's.
constexpr float kSideLevel = 130.0f;

struct Profile {
    float height = 0.0f;  // over the region's floor
    float rough = 0.0f;   // the noise's reach, up and down
};

float rampUp(float d, float from, float to) {
    // Straight from 0 at from to 1 at to, rounded at both ends.
    float t = clamp01((d - from) / (to - from));
    return t * t * (3.0f - 2.0f * t) * 0.3f + t * 0.7f;
}

Profile profileOf(Region region, float floor, float d) {
    Profile p;
    const float far = smoothstep(30.0f, 500.0f, d);
    switch (region) {
    case Region::Meadow:
        p.height = 110.0f * smoothstep(260.0f, 760.0f, d) + 240.0f * smoothstep(700.0f, 1300.0f, d);
        p.rough = 3.0f + 40.0f * far;
        break;
    case Region::Gully:
        p.height = 30.0f * smoothstep(28.0f, 200.0f, d) + 60.0f * smoothstep(220.0f, 500.0f, d) + 220.0f * smoothstep(550.0f, 1100.0f, d);
        p.rough = 2.0f + 36.0f * far;
        break;
    case Region::Climb:
        // The sides keep to the plain's height: a valley at first, the
        // climb then rises out of it along a spine to the crest.
        p.height = (kSideLevel - floor) * smoothstep(50.0f, 420.0f, d) + 160.0f * smoothstep(750.0f, 1250.0f, d);
        p.rough = 3.0f + 40.0f * far;
        break;
    case Region::Plain:
        p.height = 280.0f * smoothstep(780.0f, 1250.0f, d);
        p.rough = 2.0f + 24.0f * smoothstep(300.0f, 900.0f, d);
        break;
    case Region::Canyon:
        // Walls at 50 degrees up to a plateau, which rises further off.
        p.height = 160.0f * rampUp(d, 16.0f, 150.0f) + 160.0f * smoothstep(650.0f, 1150.0f, d);
        p.rough = 1.5f + 30.0f * smoothstep(200.0f, 600.0f, d);
        break;
    case Region::Pillars:
    case Region::Basin:
        p.height = 300.0f * smoothstep(650.0f, 1050.0f, d);
        p.rough = 2.0f + 30.0f * smoothstep(300.0f, 900.0f, d);
        break;
    }
    return p;
}

class Ground {
public:
    explicit Ground(const Journey& journey) {
        for (size_t i = 0; i < journey.stations.size(); i += 5) near_.push_back(&journey.stations[i]);
        gateS_ = journey.sectionS[size_t(Region::Gully)];
    }

    float distance(float x, float y) const {
        float best = 1e30f;
        for (const Station* st : near_) best = std::min(best, (st->eye.x - x) * (st->eye.x - x) + (st->eye.y - y) * (st->eye.y - y));
        return std::sqrt(best);
    }

    float height(float x, float y) const {
        std::vector<float> d(near_.size());
        float nearest = 1e30f;
        for (size_t i = 0; i < near_.size(); ++i) {
            d[i] = std::sqrt((near_[i]->eye.x - x) * (near_[i]->eye.x - x) + (near_[i]->eye.y - y) * (near_[i]->eye.y - y));
            nearest = std::min(nearest, d[i]);
        }
        // Sharp near the flight (a crest, a cliff, a canyon's mouth stay
        // sharp), smooth far off, where stretches of the flight meet.
        const float tau = 8.0f + 0.08f * nearest;
        float weight = 0.0f, h = 0.0f, rough = 0.0f;
        for (size_t i = 0; i < near_.size(); ++i) {
            if (d[i] > nearest + 8.0f * tau) continue;
            float w = std::exp(-(d[i] - nearest) / tau);
            const Station& st = *near_[i];
            Profile p = profileOf(kClosingSections[size_t(st.section)].region, st.floor, d[i]);
            // The ridge that closes the meadow, with a gap for its gate; it
            // falls away slowly beyond, as the gully's banks.
            float ridge = 55.0f * smoothstep(gateS_ - 160.0f, gateS_, st.s) * (1.0f - smoothstep(gateS_ + 100.0f, gateS_ + 900.0f, st.s)) *
                          smoothstep(30.0f, 250.0f, d[i]);
            weight += w;
            h += w * (st.floor + p.height + ridge);
            rough += w * p.rough;
        }
        h /= weight;
        rough /= weight;
        return h + rough * 2.0f * (fbm(x / 380.0f + 40.0f, y / 380.0f + 40.0f, 3, 909u) - 0.5f);
    }

private:
    std::vector<const Station*> near_;  // every fifth station
    float gateS_ = 0.0f;
};

// The ground as a quadtree of square cells, each no larger than its
// distance from the flight allows, neighbours at most one level apart, so
// a cell's edge holds at most one corner of a smaller neighbour. A cell
// with such corners is a fan around its centre, any other two triangles.
// The edge of the square is closed below by a skirt and a floor.
void addGround(Mesh& m, const Ground& ground, const Journey& journey) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const Station& st : journey.stations) {
        lo[0] = std::min(lo[0], st.eye.x);
        lo[1] = std::min(lo[1], st.eye.y);
        hi[0] = std::max(hi[0], st.eye.x);
        hi[1] = std::max(hi[1], st.eye.y);
    }
    const float margin = 1400.0f, finest = 14.0f;
    const float x0 = lo[0] - margin, y0 = lo[1] - margin;
    const float extent = std::max(hi[0] - lo[0], hi[1] - lo[1]) + 2.0f * margin;
    int depth = 0;
    while (extent / float(1 << depth) > finest) ++depth;
    const float size = extent;
    const int64_t side = int64_t(1) << depth;  // finest cells along a side
    auto cellSize = [&](int level) { return size / float(1 << level); };
    auto wanted = [](float d) { return std::min(300.0f, 28.0f + 0.28f * d); };

    using Cell = std::tuple<int, int64_t, int64_t>;  // level, column, row
    std::set<Cell> split, leaves;
    std::vector<Cell> todo{{0, 0, 0}};
    while (!todo.empty()) {
        auto [level, ix, iy] = todo.back();
        todo.pop_back();
        float s = cellSize(level);
        float cx = x0 + (float(ix) + 0.5f) * s, cy = y0 + (float(iy) + 0.5f) * s;
        float d = std::max(0.0f, ground.distance(cx, cy) - 0.71f * s);
        if (level < depth && s > wanted(d)) {
            split.insert({level, ix, iy});
            for (int k = 0; k < 4; ++k) todo.push_back({level + 1, 2 * ix + (k & 1), 2 * iy + (k >> 1)});
        } else {
            leaves.insert({level, ix, iy});
        }
    }
    // Balance: a leaf whose neighbour's children along their shared edge
    // are split is split too, until no leaf has one.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<Cell> more;
        for (const Cell& leaf : leaves) {
            auto [level, ix, iy] = leaf;
            const int64_t n = int64_t(1) << level;
            const int64_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            bool needs = false;
            for (int k = 0; k < 4 && !needs; ++k) {
                int64_t nx = ix + dx[k], ny = iy + dy[k];
                if (nx < 0 || ny < 0 || nx >= n || ny >= n || !split.count({level, nx, ny})) continue;
                // The neighbour's two children along the shared edge.
                for (int c = 0; c < 2 && !needs; ++c) {
                    int64_t cx = 2 * nx + (dx[k] == 1 ? 0 : dx[k] == -1 ? 1 : c);
                    int64_t cy = 2 * ny + (dy[k] == 1 ? 0 : dy[k] == -1 ? 1 : c);
                    needs = split.count({level + 1, cx, cy}) > 0;
                }
            }
            if (needs) more.push_back(leaf);
        }
        for (const Cell& leaf : more) {
            auto [level, ix, iy] = leaf;
            leaves.erase(leaf);
            split.insert(leaf);
            for (int k = 0; k < 4; ++k) leaves.insert({level + 1, 2 * ix + (k & 1), 2 * iy + (k >> 1)});
            changed = true;
        }
    }

    // Corners on the finest grid, twice as fine so that centres fit too.
    auto key = [&](int64_t gx, int64_t gy) { return gx * (4 * side + 1) + gy; };
    std::set<int64_t> corners;
    for (const Cell& c : leaves) {
        auto [level, ix, iy] = c;
        int64_t step = 2 * (side >> level);
        for (int k = 0; k < 4; ++k) corners.insert(key((ix + (k & 1)) * step, (iy + (k >> 1)) * step));
    }
    std::unordered_map<int64_t, uint32_t> index;
    auto vertex = [&](int64_t gx, int64_t gy) {
        auto [it, fresh] = index.try_emplace(key(gx, gy), 0u);
        if (fresh) {
            float x = x0 + float(gx) * size / float(2 * side), y = y0 + float(gy) * size / float(2 * side);
            it->second = m.add({x, y, ground.height(x, y)});
        }
        return it->second;
    };
    for (const Cell& c : leaves) {
        auto [level, ix, iy] = c;
        const int64_t step = 2 * (side >> level), half = step / 2;
        const int64_t gx = ix * step, gy = iy * step;
        // Counter-clockwise seen from above, corners and edge midpoints.
        const int64_t ring[8][2] = {{gx, gy},
                                    {gx + half, gy},
                                    {gx + step, gy},
                                    {gx + step, gy + half},
                                    {gx + step, gy + step},
                                    {gx + half, gy + step},
                                    {gx, gy + step},
                                    {gx, gy + half}};
        std::vector<uint32_t> around;
        bool midpoints = false;
        for (int k = 0; k < 8; ++k) {
            if (k % 2 == 1 && (half == 0 || !corners.count(key(ring[k][0], ring[k][1])))) continue;
            midpoints = midpoints || k % 2 == 1;
            around.push_back(vertex(ring[k][0], ring[k][1]));
        }
        if (!midpoints) {
            // Split along the diagonal whose ends lie closer in height.
            float d02 = std::fabs(m.vertices[around[0]].z - m.vertices[around[2]].z);
            float d13 = std::fabs(m.vertices[around[1]].z - m.vertices[around[3]].z);
            if (d02 <= d13)
                m.quad(around[0], around[1], around[2], around[3]);
            else
                m.quad(around[1], around[2], around[3], around[0]);
            continue;
        }
        uint32_t centre = vertex(gx + half, gy + half);
        for (size_t k = 0; k < around.size(); ++k) m.tri(centre, around[k], around[(k + 1) % around.size()]);
    }

    // The rim, counter-clockwise seen from above, down to a flat floor.
    const int64_t full = 2 * side;
    std::vector<std::pair<int64_t, int64_t>> rimAt;
    for (int64_t g = 0; g < full; ++g) rimAt.push_back({g, 0});
    for (int64_t g = 0; g < full; ++g) rimAt.push_back({full, g});
    for (int64_t g = full; g > 0; --g) rimAt.push_back({g, full});
    for (int64_t g = full; g > 0; --g) rimAt.push_back({0, g});
    std::vector<uint32_t> rim;
    for (auto [gx, gy] : rimAt)
        if (index.count(key(gx, gy))) rim.push_back(index[key(gx, gy)]);
    float bottomZ = 1e30f;
    for (const Vec3& v : m.vertices) bottomZ = std::min(bottomZ, v.z);
    bottomZ -= 150.0f;
    std::vector<uint32_t> low;
    for (uint32_t r : rim) low.push_back(m.add({m.vertices[r].x, m.vertices[r].y, bottomZ}));
    uint32_t floorCentre = m.add({x0 + 0.5f * size, y0 + 0.5f * size, bottomZ});
    for (size_t k = 0; k < rim.size(); ++k) {
        size_t k1 = (k + 1) % rim.size();
        m.quad(low[k], low[k1], rim[k1], rim[k]);
        m.tri(floorCentre, low[k1], low[k]);
    }
}

// ---------------------------------------------------------------------------
// What stands on it

class Builder {
public:
    Builder(Mesh& m, const Journey& journey, const Ground& ground) : m_(m), journey_(journey), ground_(ground) {}

    // On the ground at s along the flight and c to its left (past the
    // journey's end, straight on from it).
    Vec3 beside(float s, float c) const {
        const Station& st = journey_.at(s);
        Vec3 p = st.eye + st.left() * c + st.ahead() * std::max(0.0f, s - journey_.stations.back().s);
        p.z = ground_.height(p.x, p.y);
        return p;
    }
    Vec3 onGround(Vec3 p) const { return {p.x, p.y, ground_.height(p.x, p.y)}; }
    float flightDistance(Vec3 p) const { return ground_.distance(p.x, p.y); }

    // Whether something standing at base, reaching radius around its axis
    // and up to top, leaves the eye its room all along the flight.
    bool clear(Vec3 base, float radius, float top) const {
        for (const Station& st : journey_.stations) {
            if (st.eye.z > top + 10.0f || st.eye.z < base.z - 10.0f) continue;
            float dx = st.eye.x - base.x, dy = st.eye.y - base.y;
            if (dx * dx + dy * dy < (radius + 12.0f) * (radius + 12.0f)) return false;
        }
        return true;
    }

    // Facets by distance from the flight: fewer far off, where they would
    // shrink below a pixel.
    static int facets(float distance, int near) {
        return distance < 150.0f ? near : distance < 400.0f ? std::max(6, near * 3 / 4) : std::max(5, near / 2);
    }

    // A mushroom whose cap is a bell: its hollow, seen from below, faces
    // the way the light comes from, though its sides do not. size 1: a
    // stem 30 high, a cap 20 wide each way from the stem, up to 53. Near
    // the flight the caps stay small, seen from above or far off; the
    // landmarks are let grow (landmark).
    bool mushroom(Vec3 base, float size, float width, Rng& rng, bool landmark = false) {
        const float d = flightDistance(base);
        if (!landmark) size = std::min(size, 0.3f + std::max(0.0f, d - 30.0f) / 110.0f);
        const float stem = 30.0f * size, radius = 20.0f * size * width;
        const float top = base.z + stem + 1.15f * radius;
        if (!clear(base, radius, top)) return false;
        const int n = landmark ? 16 : facets(d, 10);
        // A slight lean, mostly towards the light: more of the cap's top in it.
        Vec3 up = normalize(Vec3{0, 0, 1} - kAlong * rng.range(0.0f, 0.2f) + kAcross * rng.range(-0.1f, 0.1f));
        Frame f = frameFacing(kAlong, up);
        const float thick = 5.5f * size, into = stem + 0.78f * radius;
        addLathe(m_, base, f, {{0, -6.0f * size}, {thick * 1.2f, -6.0f * size}, {thick * 0.8f, into}, {0, into}}, std::max(5, n * 2 / 3));
        Points cap = n >= 10 ? Points{{0, 0.9f}, {0.45f, 0.52f}, {1.0f, 0.0f}, {0.95f, 0.45f}, {0.7f, 0.9f}, {0, 1.15f}}
                             : Points{{0, 0.9f}, {0.5f, 0.45f}, {1.0f, 0.0f}, {0.8f, 0.75f}, {0, 1.12f}};
        for (auto& [r, z] : cap) {
            r *= radius;
            z = z * radius + stem;
        }
        addLathe(m_, base, f, cap, n);
        return true;
    }

    // A standing stone: a wedge whose edge points into the light, its top
    // rising away from it.
    bool blade(Vec3 base, float depth, float height) {
        const float width = 0.55f * depth;
        if (!clear(base, depth, base.z + height)) return false;
        addPrism(m_, base, frameFacing(kAlong, {0, 0, 1}),
                 {{-depth, 0}, {-0.25f * depth, -0.62f * width}, {0.6f * depth, -width}, {0.6f * depth, width}, {-0.25f * depth, 0.62f * width}},
                 12.0f, height, 0.7f, 0.35f);
        return true;
    }

    // An arch across the flight at s: a wedge swept up from c = span on
    // the left, over the top at rise above the ground there, and down to
    // c = -span, its feet in the ground at foot.
    void arch(float s, float span, float foot, float rise, float depth, int pieces) {
        const Station& st = journey_.at(s);
        Vec3 centre = st.eye;
        centre.z = ground_.height(centre.x, centre.y);
        std::vector<Vec3> curve;
        for (int i = 0; i <= pieces; ++i) {
            float t = kPi * float(i) / float(pieces);
            float lift = std::pow(std::max(0.0f, std::sin(t)), 0.6f);  // steep legs, a broad top
            curve.push_back(centre + st.left() * (span * std::cos(t)) + Vec3{0, 0, foot + (rise - foot) * lift});
        }
        const float thick = 1.2f * depth;
        addSweep(m_, curve, st.ahead(), {{-depth, 0}, {0.6f * depth, -thick}, {0.6f * depth, thick}});
    }

private:
    Mesh& m_;
    const Journey& journey_;
    const Ground& ground_;
};

void meadow(Builder& b, const Journey& j, Rng& rng) {
    const float end = j.sectionS[size_t(Region::Gully)];
    for (int k = 0; k < 110; ++k) {
        float s = rng.range(60.0f, end - 90.0f), side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        float spread = rng.uniform();
        float d = 26.0f + 440.0f * spread * spread;
        float size = rng.range(0.3f, 0.7f) + 1.6f * smoothstep(40.0f, 420.0f, d) * rng.uniform();
        b.mushroom(b.beside(s, side * d), size, rng.range(0.85f, 1.3f), rng);
    }
    // The gate, and a pair of tall mushrooms before it.
    b.arch(end, 34.0f, -12.0f, 78.0f, 6.0f, 18);
    b.mushroom(b.beside(end - 150.0f, 150.0f), 1.7f, 1.0f, rng);
    b.mushroom(b.beside(end - 120.0f, -160.0f), 1.9f, 1.1f, rng);
}

void gully(Builder& b, const Journey& j, Rng& rng) {
    const float start = j.sectionS[size_t(Region::Gully)] + 60.0f, end = j.sectionS[size_t(Region::Climb)];
    for (float s = start; s < end - 40.0f; s += rng.range(20.0f, 36.0f)) {
        float side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        if (rng.uniform() < 0.45f)
            b.mushroom(b.beside(s, side * rng.range(19.0f, 30.0f)), rng.range(0.18f, 0.32f), rng.range(0.9f, 1.3f), rng);
        else
            b.mushroom(b.beside(s, side * rng.range(60.0f, 220.0f)), rng.range(0.8f, 2.3f), rng.range(0.85f, 1.25f), rng);
    }
}

void climb(Builder& b, const Journey& j, Rng& rng) {
    const float start = j.sectionS[size_t(Region::Climb)], end = j.sectionS[size_t(Region::Plain)];
    // An avenue of standing stones up to the crest, and two tall ones on it.
    for (float s = start + 160.0f; s < end - 70.0f; s += 95.0f)
        for (float side : {-1.0f, 1.0f}) b.blade(b.beside(s + rng.range(-10.0f, 10.0f), side * rng.range(62.0f, 76.0f)), 14.0f, rng.range(30.0f, 50.0f));
    for (float side : {-1.0f, 1.0f}) b.blade(b.beside(end - 30.0f, side * 50.0f), 16.0f, 70.0f);
    for (int k = 0; k < 30; ++k) {
        float s = rng.range(start + 80.0f, end - 100.0f), side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        b.mushroom(b.beside(s, side * rng.range(110.0f, 420.0f)), rng.range(0.9f, 2.6f), rng.range(0.9f, 1.3f), rng);
    }
}

void plain(Builder& b, const Journey& j, Rng& rng) {
    // The landmark: a giant mushroom in a ring of standing stones.
    const Vec3 centre = j.landmark;
    Rng ring(7007);
    b.mushroom(b.onGround(centre), 7.0f, 1.0f, ring, true);
    for (int k = 0; k < 9; ++k) {
        float a = 2.0f * kPi * float(k) / 9.0f + 0.2f;
        b.blade(b.onGround(centre + kAlong * (190.0f * std::cos(a)) + kAcross * (190.0f * std::sin(a))), 18.0f, ring.range(60.0f, 95.0f));
    }
    const float start = j.sectionS[size_t(Region::Plain)], end = j.sectionS[size_t(Region::Canyon)];
    for (int k = 0; k < 34; ++k) {
        float s = rng.range(start + 150.0f, end), side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        Vec3 p = b.beside(s, side * rng.range(160.0f, 700.0f));
        if (length(Vec3{p.x - centre.x, p.y - centre.y, 0.0f}) < 260.0f) continue;
        b.mushroom(p, rng.range(0.8f, 2.2f), rng.range(0.9f, 1.3f), rng);
    }
}

void canyon(Builder& b, const Journey& j) {
    const float start = j.sectionS[size_t(Region::Canyon)], end = j.sectionS[size_t(Region::Pillars)];
    // Bridges over the way, their feet deep in the walls.
    for (float s = start + 220.0f; s < end - 120.0f; s += 240.0f) b.arch(s, 72.0f, 18.0f, 50.0f, 10.0f, 14);
}

void pillars(Builder& b, const Journey& j, Rng& rng) {
    const float start = j.sectionS[size_t(Region::Pillars)], end = j.sectionS[size_t(Region::Basin)];
    for (int k = 0; k < 150; ++k) {
        float s = rng.range(start + 260.0f, end + 200.0f), side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        float spread = rng.uniform();
        float d = 60.0f + 540.0f * spread * spread, tall = rng.uniform();
        b.blade(b.beside(s, side * d), rng.range(14.0f, 30.0f), 50.0f + 190.0f * tall * tall);
    }
    // The great arch at the basin's threshold.
    b.arch(end, 44.0f, -12.0f, 96.0f, 9.0f, 20);
}

void basin(Builder& b, const Journey& j, Rng& rng) {
    const float start = j.sectionS[size_t(Region::Basin)], end = j.sectionS.back();
    // Giants to either side, which the flight rises past, and the tallest
    // ahead, where the closing ends looking up at it.
    const float giants[][3] = {{300.0f, 1.0f, 3.4f}, {600.0f, -1.0f, 4.6f}, {900.0f, 1.0f, 3.9f}, {1200.0f, -1.0f, 4.4f}};
    for (const auto& g : giants) b.mushroom(b.beside(start + g[0], g[1] * rng.range(260.0f, 400.0f)), g[2], rng.range(0.95f, 1.2f), rng, true);
    b.mushroom(b.beside(end + 480.0f, 0.0f), 6.5f, 1.1f, rng, true);
    for (int k = 0; k < 40; ++k) {
        float s = rng.range(start + 100.0f, end + 200.0f), side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        b.mushroom(b.beside(s, side * rng.range(60.0f, 520.0f)), rng.range(0.6f, 2.0f), rng.range(0.9f, 1.3f), rng);
    }
}

}  // namespace

Mesh mushroomWorld(const Journey& journey) {
    Mesh m;
    Ground ground(journey);
    addGround(m, ground, journey);
    Builder b(m, journey, ground);
    Rng rng(6006);
    meadow(b, journey, rng);
    gully(b, journey, rng);
    climb(b, journey, rng);
    plain(b, journey, rng);
    canyon(b, journey);
    pillars(b, journey, rng);
    basin(b, journey, rng);
    return m;
}

}  // namespace datagen
