// The two 3DS scenes and the two camera path files.
//
// Both scenes are laid out along one route, a journey of 8000 units that
// camera_line_droit2.spl's eye follows: the closing flies it in 755 s over
// the mushroom world (meadow, forest, heights, a plain with landmarks, a
// canyon, a field of pillars, a basin), part 1 races it in 20 s through
// the star scene's stars and donuts. The route heads away from the mesh
// effect's light, so the camera sees lit faces; its gaze circles as it
// goes. camera_line_invert2.spl circles the star scene's great star on its
// lit side. The eye keeps clear of everything in both scenes.
//
// Every part is a closed surface with shared corners, its triangles wound
// counter-clockwise seen from outside (the mesh effect culls back faces).
// checkClosedAndOutward verifies that before anything is written.
//
// The 3DS writer emits the chunks the production's loader reads:
// 0x4D4D > 0x0002 version, 0x3D3D > (0x3D3E, 0xAFFF material, 0x4000 named
// object > 0x4100 mesh > 0x4110 vertices, 0x4120 faces > 0x4130 group).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "tools/datagen/datagen.h"

namespace datagen {

namespace {

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::array<uint32_t, 3>> faces;

    uint32_t add(Vec3 v) {
        vertices.push_back(v);
        return uint32_t(vertices.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { faces.push_back({a, b, c}); }
    // Corners listed counter-clockwise seen from outside.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
};

// An orthonormal frame: columns e1, e2, e3 with e1 x e2 = e3.
struct Frame {
    Vec3 e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1};
    Vec3 apply(Vec3 p) const { return e1 * p.x + e2 * p.y + e3 * p.z; }
};

Frame frameFromAxis(Vec3 axis) {
    Frame f;
    f.e3 = normalize(axis);
    Vec3 helper = std::fabs(f.e3.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    f.e1 = normalize(cross(helper, f.e3));
    f.e2 = cross(f.e3, f.e1);
    return f;
}

// Torus around the frame's e3 axis; (u, v) quads with u around the axis and
// v around the tube have their u x v tangent cross product pointing out.
void addTorus(Mesh& m, Vec3 centre, const Frame& f, float major, float minor, int nu, int nv) {
    uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i < nu; ++i) {
        float u = 2.0f * kPi * float(i) / float(nu);
        for (int j = 0; j < nv; ++j) {
            float v = 2.0f * kPi * float(j) / float(nv);
            float r = major + minor * std::cos(v);
            Vec3 local{r * std::cos(u), r * std::sin(u), minor * std::sin(v)};
            m.add(centre + f.apply(local));
        }
    }
    auto idx = [&](int i, int j) { return first + uint32_t((i % nu) * nv + (j % nv)); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) m.quad(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), idx(i, j + 1));
}

// A five-pointed star with a ridge on both faces: a ring of tips and notches
// joined to a front and a back apex. The local star lies in its xy plane
// facing +z and is placed with the frame.
void addStar(Mesh& m, Vec3 centre, const Frame& f, float outer, float inner, float depth) {
    uint32_t front = m.add(centre + f.apply({0, 0, depth}));
    uint32_t back = m.add(centre + f.apply({0, 0, -depth}));
    uint32_t ring = uint32_t(m.vertices.size());
    for (int k = 0; k < 10; ++k) {
        float a = kPi * 0.5f + kPi * float(k) / 5.0f;
        float r = (k % 2 == 0) ? outer : inner;
        m.add(centre + f.apply({r * std::cos(a), r * std::sin(a), 0}));
    }
    for (uint32_t k = 0; k < 10; ++k) {
        uint32_t a = ring + k, b = ring + (k + 1) % 10;
        m.tri(front, a, b);
        m.tri(back, b, a);
    }
}

// Upright cylinder (z axis) from z0 to z1 with flat ends.
void addCylinder(Mesh& m, Vec3 base, float r0, float r1, float height, int n) {
    uint32_t bottom = m.add(base);
    uint32_t top = m.add(base + Vec3{0, 0, height});
    uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * kPi * float(i) / float(n);
        m.add(base + Vec3{r0 * std::cos(a), r0 * std::sin(a), 0});
        m.add(base + Vec3{r1 * std::cos(a), r1 * std::sin(a), height});
    }
    for (int i = 0; i < n; ++i) {
        uint32_t b0 = first + uint32_t(2 * i), t0 = b0 + 1;
        uint32_t b1 = first + uint32_t(2 * ((i + 1) % n)), t1 = b1 + 1;
        m.quad(b0, b1, t1, t0);
        m.tri(top, t0, t1);
        m.tri(bottom, b1, b0);
    }
}

// A mushroom cap: a dome of radius a and height b over a rim at z = base.z,
// closed below by a shallow cone rising into it.
void addCap(Mesh& m, Vec3 base, float a, float b, int nu, int nv) {
    uint32_t apex = m.add(base + Vec3{0, 0, b});
    uint32_t under = m.add(base + Vec3{0, 0, b * 0.25f});
    uint32_t first = uint32_t(m.vertices.size());
    for (int j = 0; j < nv; ++j) {  // j = 0 is the rim
        float v = 0.5f * kPi * float(j) / float(nv);
        for (int i = 0; i < nu; ++i) {
            float u = 2.0f * kPi * float(i) / float(nu);
            m.add(base + Vec3{a * std::cos(v) * std::cos(u), a * std::cos(v) * std::sin(u), b * std::sin(v)});
        }
    }
    auto idx = [&](int i, int j) { return first + uint32_t(j * nu + (i % nu)); };
    for (int j = 0; j + 1 < nv; ++j)
        for (int i = 0; i < nu; ++i) m.quad(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), idx(i, j + 1));
    for (int i = 0; i < nu; ++i) {
        m.tri(idx(i, nv - 1), idx(i + 1, nv - 1), apex);
        m.tri(under, idx(i + 1, 0), idx(i, 0));
    }
}

// A cone with its base on the ground: a tree.
void addCone(Mesh& m, Vec3 base, float radius, float height, int n) {
    uint32_t bottom = m.add(base);
    uint32_t top = m.add(base + Vec3{0, 0, height});
    uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * kPi * float(i) / float(n);
        m.add(base + Vec3{radius * std::cos(a), radius * std::sin(a), 0});
    }
    for (int i = 0; i < n; ++i) {
        uint32_t a = first + uint32_t(i), b = first + uint32_t((i + 1) % n);
        m.tri(a, b, top);
        m.tri(bottom, b, a);
    }
}

// A boulder: a ring-and-pole sphere whose corners stand out and sink in at
// random, squashed to sit low, so that its facets catch the light unevenly.
// Every corner stays on its own ray from the centre, which keeps the
// surface closed and its winding outward.
void addRock(Mesh& m, Rng& rng, Vec3 centre, float radius) {
    const int nu = 7, rings = 3;
    uint32_t top = m.add(centre + Vec3{0, 0, radius * rng.range(0.55f, 0.85f)});
    uint32_t bottom = m.add(centre + Vec3{0, 0, -radius * 0.6f});
    uint32_t first = uint32_t(m.vertices.size());
    float turn = rng.range(0.0f, 2.0f * kPi);
    for (int j = 0; j < rings; ++j) {  // j = 0 is the highest ring
        float v = kPi * (0.5f - float(j + 1) / float(rings + 1));
        for (int i = 0; i < nu; ++i) {
            float u = turn + 2.0f * kPi * (float(i) + 0.5f * float(j % 2)) / float(nu);
            float r = radius * rng.range(0.65f, 1.3f);
            m.add(centre + Vec3{r * std::cos(v) * std::cos(u), r * std::cos(v) * std::sin(u), 0.7f * r * std::sin(v)});
        }
    }
    auto idx = [&](int i, int j) { return first + uint32_t(j * nu + (i % nu)); };
    for (int i = 0; i < nu; ++i) {
        m.tri(top, idx(i, 0), idx(i + 1, 0));
        m.tri(bottom, idx(i + 1, rings - 1), idx(i, rings - 1));
    }
    // The rings are staggered by half a step, so each band is a strip of
    // triangles rather than of quads.
    for (int j = 0; j + 1 < rings; ++j)
        for (int i = 0; i < nu; ++i) {
            int shift = j % 2;  // the lower ring sits half a step further round when j is even
            m.tri(idx(i, j), idx(i + shift, j + 1), idx(i + 1, j));
            m.tri(idx(i + 1, j), idx(i + shift, j + 1), idx(i + 1 + shift, j + 1));
        }
}

// Each connected part must be closed (every directed edge met once, and its
// reverse once) and enclose a positive volume, which holds exactly when its
// triangles are counter-clockwise seen from outside.
bool checkClosedAndOutward(const Mesh& m, const char* name) {
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) ++edges[{f[size_t(k)], f[size_t((k + 1) % 3)]}];
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) {
            std::fprintf(stderr, "datagen: %s is not a closed surface at edge %u-%u\n", name, edge.first, edge.second);
            return false;
        }
    }
    std::vector<uint32_t> parent(m.vertices.size());
    for (uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
    std::function<uint32_t(uint32_t)> root = [&](uint32_t i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (const auto& f : m.faces) {
        parent[root(f[1])] = root(f[0]);
        parent[root(f[2])] = root(f[0]);
    }
    std::map<uint32_t, double> volume;
    for (const auto& f : m.faces) {
        Vec3 a = m.vertices[f[0]], b = m.vertices[f[1]], c = m.vertices[f[2]];
        volume[root(f[0])] += double(dot(a, cross(b, c))) / 6.0;
    }
    for (const auto& [part, v] : volume) {
        if (v <= 0.0) {
            std::fprintf(stderr, "datagen: a part of %s is wound inside out (volume %g)\n", name, v);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// 3DS chunk writer

class ChunkWriter {
public:
    void begin(uint16_t id) {
        u16(id);
        open_.push_back(bytes_.size());
        u32(0);  // patched by end()
    }
    void end() {
        size_t at = open_.back();
        open_.pop_back();
        uint32_t length = uint32_t(bytes_.size() - at + 2);
        for (int i = 0; i < 4; ++i) bytes_[at + size_t(i)] = uint8_t(length >> (8 * i));
    }
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void str(const char* s) {
        for (; *s; ++s) u8(uint8_t(*s));
        u8(0);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> open_;
};

bool write3ds(const std::string& path, const Mesh& mesh, const char* objectName, const char* material, Vec3 colour) {
    if (mesh.vertices.size() > 65535 || mesh.faces.size() > 65535) {
        std::fprintf(stderr, "datagen: %s has too many vertices or faces for 3DS\n", path.c_str());
        return false;
    }
    ChunkWriter w;
    w.begin(0x4D4D);
    w.begin(0x0002);
    w.u32(3);
    w.end();
    w.begin(0x3D3D);
    w.begin(0x3D3E);
    w.u32(3);
    w.end();
    w.begin(0xAFFF);
    w.begin(0xA000);
    w.str(material);
    w.end();
    for (uint16_t id : {uint16_t(0xA010), uint16_t(0xA020), uint16_t(0xA030)}) {
        Vec3 c = id == 0xA010 ? colour * 0.2f : (id == 0xA020 ? colour : Vec3{0.3f, 0.3f, 0.3f});
        w.begin(id);
        w.begin(0x0011);
        w.u8(uint8_t(std::lround(clamp01(c.x) * 255.0f)));
        w.u8(uint8_t(std::lround(clamp01(c.y) * 255.0f)));
        w.u8(uint8_t(std::lround(clamp01(c.z) * 255.0f)));
        w.end();
        w.end();
    }
    w.end();  // 0xAFFF
    w.begin(0x4000);
    w.str(objectName);
    w.begin(0x4100);
    w.begin(0x4110);
    w.u16(uint16_t(mesh.vertices.size()));
    for (const Vec3& v : mesh.vertices) {
        w.f32(v.x);
        w.f32(v.y);
        w.f32(v.z);
    }
    w.end();
    w.begin(0x4120);
    w.u16(uint16_t(mesh.faces.size()));
    for (const auto& f : mesh.faces) {
        w.u16(uint16_t(f[0]));
        w.u16(uint16_t(f[1]));
        w.u16(uint16_t(f[2]));
        w.u16(0x0007);  // all three edges visible
    }
    w.begin(0x4130);
    w.str(material);
    w.u16(uint16_t(mesh.faces.size()));
    for (size_t i = 0; i < mesh.faces.size(); ++i) w.u16(uint16_t(i));
    w.end();
    w.end();  // 0x4120
    w.end();  // 0x4100
    w.end();  // 0x4000
    w.end();  // 0x3D3D
    w.end();  // 0x4D4D
    return writeBytes(path, w.bytes());
}

// ---------------------------------------------------------------------------
// The route. Both scenes are laid out along one journey, which the eye of
// camera_line_droit2.spl follows: the closing flies it in 755 s over the
// mushroom world, part 1 in 20 s through the star scene. It runs along
// kAlong, away from the light (the mesh effect's light shines from
// (100, 50, 50)), so what lies ahead is seen from its lit side, and it
// meanders across that line. A place on it is (u, w): u the distance along,
// w the offset across from the meandering centre line, on which the eye
// flies.

constexpr float kRouteLength = 8000.0f;
const Vec3 kAlong = normalize({-100.0f, -50.0f, 0.0f});
const Vec3 kAcross = {-kAlong.y, kAlong.x, 0.0f};  // kAlong x kAcross = +z
const Vec3 kLight = normalize({100.0f, 50.0f, 50.0f});

float meander(float u) {
    return 300.0f * std::sin(2.0f * kPi * u / 3400.0f) + 110.0f * std::sin(2.0f * kPi * u / 1500.0f + 1.0f);
}

Vec3 onRoute(float u, float w, float z) {
    return kAlong * (u - 0.5f * kRouteLength) + kAcross * (meander(u) + w) + Vec3{0, 0, z};
}

// 1 between a and b along the route, easing over ramp on either side.
float stretch(float u, float a, float b, float ramp) {
    return smoothstep(a - ramp, a + ramp, u) - smoothstep(b - ramp, b + ramp, u);
}

// The landscape, section by section (u): a meadow of mushrooms (0-1200), a
// forest with clearings (1200-2400), a ridge the route climbs over to the
// heights (2400-3500), a plain with a ring of standing stones and a giant
// mushroom (3500-4700), a canyon (4700-5900), a field of stone pillars
// (5900-7000), and a basin the eye rises above at the end (7000-8000).
// Valley sides rise to ridges that hide the world's edges.
float terrain(float u, float w) {
    float aw = std::fabs(w);
    Vec3 p = onRoute(u, w, 0.0f);  // noise in world x, y
    float n = fbm(p.x * 0.0035f + 20.0f, p.y * 0.0035f + 20.0f, 4, 555u);
    float rough = valueNoise(p.x * 0.06f, p.y * 0.06f, 557u);
    float h = 70.0f * (n - 0.5f) + 34.0f * rough;
    h += 560.0f * smoothstep(380.0f, 950.0f, aw) * (0.6f + 0.8f * fbm(p.x * 0.002f, p.y * 0.002f, 3, 559u));
    float ridge = std::exp(-(u - 2950.0f) * (u - 2950.0f) / (480.0f * 480.0f));
    h += ridge * (280.0f + 220.0f * smoothstep(120.0f, 420.0f, aw));
    float plain = stretch(u, 3700.0f, 4550.0f, 150.0f) * (1.0f - smoothstep(320.0f, 560.0f, aw));
    h = mix(h, -30.0f + 5.0f * rough, plain);
    // Spurs and gullies every hundred and fifty units or so break the
    // valley sides and the canyon's walls, so that they catch the light in
    // bands instead of in one sheet.
    float ribs = std::fabs(std::sin(2.0f * kPi * u / 170.0f + 3.0f * valueNoise(p.x * 0.004f, p.y * 0.004f, 565u)));
    h += (120.0f + 80.0f * ridge) * smoothstep(200.0f, 520.0f, aw) * (ribs - 0.5f);
    float canyon = stretch(u, 4850.0f, 5800.0f, 120.0f);
    float wall = smoothstep(60.0f, 150.0f, aw);
    h += canyon * (330.0f * wall * (0.8f + 0.4f * n) + 90.0f * wall * (valueNoise(p.x * 0.03f, p.y * 0.03f, 563u) - 0.5f) +
                   150.0f * wall * (ribs - 0.5f) - 40.0f);
    float basin = stretch(u, 7100.0f, 8000.0f, 300.0f);
    h -= basin * 90.0f * (1.0f - smoothstep(300.0f, 700.0f, aw));
    h += 650.0f * smoothstep(8450.0f, 8850.0f, u) + 450.0f * smoothstep(-150.0f, -550.0f, u);
    return h;
}

// The ground of the mushroom world: the terrain over a grid that follows
// the route (rows straight across it, columns denser near its centre
// line), closed below by a flat-bottomed slab.
void addTerrain(Mesh& m) {
    const float u0 = -700.0f, u1 = 8900.0f, rowStep = 40.0f, halfWidth = 1150.0f, bottomZ = -400.0f;
    const int rows = int((u1 - u0) / rowStep), columns = 48;
    uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i <= rows; ++i) {
        float u = u0 + rowStep * float(i);
        for (int j = 0; j <= columns; ++j) {
            float x = float(j - columns / 2) / float(columns / 2);
            float w = halfWidth * (x < 0 ? -1.0f : 1.0f) * (0.3f * std::fabs(x) + 0.7f * x * x);
            m.add(onRoute(u, w, terrain(u, w)));
        }
    }
    int n = columns + 1;
    auto top = [&](int i, int j) { return first + uint32_t(i * n + j); };
    // Rows advance along kAlong and columns along kAcross, a right-handed
    // pair, so (i, j), (i + 1, j), (i + 1, j + 1) runs counter-clockwise
    // seen from above.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) m.quad(top(i, j), top(i + 1, j), top(i + 1, j + 1), top(i, j + 1));
    std::vector<uint32_t> rim;  // counter-clockwise seen from above
    for (int i = 0; i < rows; ++i) rim.push_back(top(i, 0));
    for (int j = 0; j < columns; ++j) rim.push_back(top(rows, j));
    for (int i = rows; i > 0; --i) rim.push_back(top(i, columns));
    for (int j = columns; j > 0; --j) rim.push_back(top(0, j));
    std::vector<uint32_t> low;
    for (uint32_t r : rim) low.push_back(m.add({m.vertices[r].x, m.vertices[r].y, bottomZ}));
    uint32_t centre = m.add(onRoute(0.5f * (u0 + u1), 0.0f, bottomZ));
    size_t count = rim.size();
    for (size_t k = 0; k < count; ++k) {
        size_t k1 = (k + 1) % count;
        m.quad(low[k], low[k1], rim[k1], rim[k]);
        m.tri(centre, low[k1], low[k]);
    }
}

// Something standing in the world, for the eye's clearance: its centre on
// the ground, its reach across and its top.
struct Standing {
    Vec3 at;
    float radius, top;
};

void addMushroom(Mesh& m, std::vector<Standing>& placed, Vec3 at, float s) {
    float stemH = 55.0f * s;
    addCylinder(m, at + Vec3{0, 0, -6.0f * s}, 9.0f * s, 7.0f * s, stemH + 6.0f * s, 8);
    addCap(m, at + Vec3{0, 0, stemH - 4.0f * s}, 30.0f * s, 22.0f * s, 12, 4);
    placed.push_back({at, 30.0f * s, at.z + stemH + 18.0f * s});
}

void addPillar(Mesh& m, std::vector<Standing>& placed, Vec3 at, float radius, float height) {
    addCylinder(m, at + Vec3{0, 0, -10.0f}, radius, radius * 0.8f, height + 10.0f, 6);
    placed.push_back({at, radius, at.z + height});
}

struct World {
    Mesh mesh;
    std::vector<Standing> standing;
};

World mushroomWorld() {
    World world;
    Mesh& m = world.mesh;
    addTerrain(m);
    Rng rng(6006);
    auto ground = [](float u, float w) { return onRoute(u, w, terrain(u, w)); };
    // The meadow: mushrooms of every size on both sides.
    for (int k = 0; k < 46; ++k) {
        float u = rng.range(-100.0f, 1350.0f), side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        float s = rng.range(0.5f, 1.6f);
        addMushroom(m, world.standing, ground(u, side * rng.range(70.0f + 30.0f * s, 420.0f)), s);
    }
    // The plain: a ring of standing stones the route runs through, and a
    // giant mushroom beside it.
    for (int k = 0; k < 12; ++k) {
        float a = 2.0f * kPi * float(k) / 12.0f;
        float u = 3950.0f + 230.0f * std::cos(a), w = 230.0f * std::sin(a);
        addPillar(m, world.standing, ground(u, w), 16.0f, 80.0f + 30.0f * float(k % 3));
    }
    addMushroom(m, world.standing, ground(4300.0f, -360.0f), 5.0f);
    addMushroom(m, world.standing, ground(4420.0f, 420.0f), 2.6f);
    // Towers on the heights, and the field of pillars.
    for (float u : {2700.0f, 3150.0f}) addPillar(m, world.standing, ground(u, u < 3000.0f ? 260.0f : -240.0f), 30.0f, 260.0f);
    for (int k = 0; k < 90; ++k) {
        float u = rng.range(5950.0f, 7050.0f), side = rng.uniform() < 0.5f ? -1.0f : 1.0f;
        float tall = rng.uniform();
        addPillar(m, world.standing, ground(u, side * rng.range(130.0f, 620.0f)), rng.range(10.0f, 28.0f),
                  40.0f + 230.0f * tall * tall);
    }
    // Boulders beside the way, thickest in the canyon and on the heights:
    // near the eye, they sweep through the view as it passes.
    Rng rocks(6007);
    for (float u = -100.0f; u < 8300.0f; u += rocks.range(18.0f, 46.0f)) {
        float many = 0.35f + 0.65f * stretch(u, 4750.0f, 5900.0f, 100.0f) + 0.5f * stretch(u, 2400.0f, 3500.0f, 150.0f);
        if (rocks.uniform() > many) continue;
        float side = rocks.uniform() < 0.5f ? -1.0f : 1.0f, size = rocks.range(10.0f, 34.0f);
        float w = side * rocks.range(85.0f + size, 330.0f);
        if (stretch(u, 3650.0f, 4600.0f, 50.0f) > 0.5f && std::fabs(w) < 300.0f) continue;  // the plain stays open
        Vec3 at = ground(u, w);
        addRock(m, rocks, at + Vec3{0, 0, size * 0.2f}, size);
        world.standing.push_back({at, size * 1.3f, at.z + size * 1.1f});
    }
    // Giant mushrooms in the basin at the end.
    addMushroom(m, world.standing, ground(7700.0f, 330.0f), 4.0f);
    addMushroom(m, world.standing, ground(7900.0f, -280.0f), 6.0f);
    addMushroom(m, world.standing, ground(8150.0f, 120.0f), 3.0f);
    // Forests: dense in the forest section, thinner elsewhere, with
    // clearings where the noise is low.
    int trees = 0;
    for (float u = -200.0f; u < 8400.0f && trees < 1700; u += 26.0f) {
        float density = 0.2f + 0.88f * stretch(u, 1200.0f, 2400.0f, 150.0f) + 0.4f * stretch(u, 2400.0f, 3600.0f, 150.0f) +
                        0.3f * stretch(u, 4700.0f, 6000.0f, 150.0f) + 0.25f * stretch(u, 7000.0f, 8400.0f, 200.0f);
        for (float w = -760.0f; w <= 760.0f; w += 26.0f) {
            float jw = w + rng.range(-11.0f, 11.0f), ju = u + rng.range(-11.0f, 11.0f);
            float r = rng.uniform();
            if (std::fabs(jw) < 60.0f || r > density) continue;
            Vec3 p = onRoute(ju, jw, 0.0f);
            if (fbm(p.x * 0.006f, p.y * 0.006f, 3, 561u) < 0.45f) continue;  // a clearing
            if (stretch(ju, 3650.0f, 4600.0f, 50.0f) > 0.5f && std::fabs(jw) < 520.0f) continue;  // the plain
            // In the forest the trees beside the way grow tall, walls of
            // lit and shaded cones the eye flies between.
            float height = rng.range(35.0f, 85.0f) *
                           (1.0f + 1.3f * stretch(ju, 1250.0f, 2350.0f, 100.0f) * smoothstep(150.0f, 280.0f, std::fabs(jw)));
            addCone(m, ground(ju, jw) + Vec3{0, 0, -4.0f}, height * rng.range(0.22f, 0.32f), height, 7);
            world.standing.push_back({ground(ju, jw), height * 0.32f, ground(ju, jw).z + height});
            ++trees;
        }
    }
    return world;
}

// The eye's height over the route at u: clear of the ground and of what
// stands within 90 units, plus the height each section flies at.
struct EyeHeight {
    std::vector<float> z;  // every 10 units of u from kFrom
    static constexpr float kFrom = -400.0f, kTo = 8700.0f, kStep = 10.0f;
    float at(float u) const {
        float f = (u - kFrom) / kStep;
        int i = std::max(0, std::min(int(z.size()) - 2, int(f)));
        float t = std::max(0.0f, std::min(1.0f, f - float(i)));
        return z[size_t(i)] * (1.0f - t) + z[size_t(i) + 1] * t;
    }
};

float cruise(float u) {
    return 24.0f + 12.0f * stretch(u, 1200.0f, 2400.0f, 100.0f) + 30.0f * stretch(u, 2400.0f, 3500.0f, 200.0f) +
           8.0f * stretch(u, 4800.0f, 5900.0f, 100.0f) + 70.0f * stretch(u, 5900.0f, 7000.0f, 100.0f) +
           340.0f * smoothstep(7050.0f, 7950.0f, u);
}

EyeHeight eyeHeight(const World& world) {
    EyeHeight e;
    std::vector<float> need;
    for (float u = EyeHeight::kFrom; u <= EyeHeight::kTo; u += EyeHeight::kStep) {
        float top = -1e9f;
        for (float du = -90.0f; du <= 90.0f; du += 15.0f)
            for (float w = -120.0f; w <= 120.0f; w += 15.0f) top = std::max(top, terrain(u + du, w));
        need.push_back(top);
    }
    for (const Standing& s : world.standing) {
        // Where along the route it stands, and how near the centre line.
        Vec3 rel = s.at - kAlong * (-0.5f * kRouteLength);
        float u = dot(rel, kAlong);
        float w = dot(rel, kAcross) - meander(u);
        if (std::fabs(w) > 300.0f + s.radius) continue;
        for (size_t i = 0; i < need.size(); ++i) {
            float ui = EyeHeight::kFrom + EyeHeight::kStep * float(i);
            if (std::fabs(ui - u) > 500.0f) continue;
            if (length(onRoute(ui, 0.0f, 0.0f) - Vec3{s.at.x, s.at.y, 0.0f}) < 90.0f + s.radius)
                need[i] = std::max(need[i], s.top);
        }
    }
    // A running maximum over 150 units either side, then a running mean over
    // the same span: never below what is needed, and smooth.
    const int span = 15;
    std::vector<float> peak(need.size()), smooth(need.size());
    for (size_t i = 0; i < need.size(); ++i) {
        float v = -1e9f;
        for (int k = -span; k <= span; ++k) v = std::max(v, need[size_t(std::clamp(int(i) + k, 0, int(need.size()) - 1))]);
        peak[i] = v;
    }
    for (size_t i = 0; i < need.size(); ++i) {
        float sum = 0.0f;
        for (int k = -span; k <= span; ++k) sum += peak[size_t(std::clamp(int(i) + k, 0, int(need.size()) - 1))];
        smooth[i] = sum / float(2 * span + 1) + cruise(EyeHeight::kFrom + EyeHeight::kStep * float(i));
    }
    e.z = smooth;
    return e;
}

// ---------------------------------------------------------------------------
// The star scene: stars and donuts floating along the route, off the eye's
// way, and a great star framed by a ring of donuts beside it, which
// camera_line_invert2.spl circles on its lit side.

const float kHeroU = 1500.0f, kHeroW = 950.0f;

Vec3 heroCentre(const EyeHeight& eye) { return onRoute(kHeroU, kHeroW, eye.at(kHeroU) + 40.0f); }

Mesh starScene(const EyeHeight& eye, const std::vector<Vec3>& eyePath) {
    Mesh m;
    Vec3 hero = heroCentre(eye);
    // Turned a little away from the light, so that its facets are lit
    // unevenly and it reads as a solid even when the zoom fills the view.
    Vec3 flat = normalize({kLight.x, kLight.y, 0.0f});
    addStar(m, hero, frameFromAxis(kLight + Vec3{-flat.y, flat.x, 0.5f} * 0.7f), 130.0f, 55.0f, 62.0f);
    Frame ring = frameFromAxis(kLight);
    for (int i = 0; i < 8; ++i) {
        float a = 2.0f * kPi * float(i) / 8.0f;
        Vec3 centre = hero + ring.apply({240.0f * std::cos(a), 240.0f * std::sin(a), -30.0f});
        Vec3 axis = kLight + ring.apply({std::cos(a + 0.7f), std::sin(a + 0.7f), 0.0f}) * 0.8f;
        addTorus(m, centre, frameFromAxis(axis), 38.0f, 13.0f, 24, 12);
    }
    // Along the route, alternately left and right, none nearer the eye's
    // path than 45 units plus its own size.
    Rng rng(5005);
    int side = 1;
    for (float u = 150.0f; u < 7950.0f; u += rng.range(90.0f, 140.0f)) {
        bool donut = rng.uniform() < 0.6f;
        float size = donut ? rng.range(26.0f, 38.0f) : rng.range(38.0f, 58.0f);
        float reach = donut ? size * 1.35f : size;
        Vec3 centre;
        bool clear = false;
        for (int attempt = 0; attempt < 8 && !clear; ++attempt) {
            centre = onRoute(u, float(side) * rng.range(100.0f, 240.0f), eye.at(u) + rng.range(-110.0f, 50.0f));
            clear = true;
            for (const Vec3& e : eyePath)
                if (length(e - centre) < reach + 45.0f) clear = false;
        }
        side = -side;
        if (!clear) continue;
        Vec3 facing = normalize(kLight + Vec3{rng.bipolar(), rng.bipolar(), rng.bipolar()} * 0.6f);
        if (donut)
            addTorus(m, centre, frameFromAxis(facing), size, size * 0.35f, 16, 8);
        else
            addStar(m, centre, frameFromAxis(facing), size, size * 0.42f, size * 0.3f);
    }
    return m;
}

// ---------------------------------------------------------------------------
// Camera paths, text form: the path count, then per path its point count and
// points, one per line.

struct PathSet {
    std::vector<std::vector<Vec3>> paths;
};

bool writeSpl(const std::string& path, const PathSet& set) {
    std::string out = std::to_string(set.paths.size()) + "\n";
    char line[96];
    for (const auto& p : set.paths) {
        out += std::to_string(p.size()) + "\n";
        for (const Vec3& v : p) {
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", double(v.x), double(v.y), double(v.z));
            out += line;
        }
    }
    return writeBytes(path, std::vector<uint8_t>(out.begin(), out.end()));
}

Vec3 eyeAt(const EyeHeight& eye, float u) { return onRoute(u, 0.0f, eye.at(u)); }

// The journey: the eye on the route's centre line, at points evenly spaced
// by length (the camera moves at constant speed along its path), and the
// point looked at 220 units further on and somewhat lower, so the view
// turns with the route and looks down on what is coming, swinging across
// it, so that the picture keeps changing even where the land is quiet.
PathSet journeyPaths(const EyeHeight& eye) {
    const float lookAhead = 220.0f;
    std::vector<float> us, lengths{0.0f};
    for (float u = 0.0f; u <= kRouteLength; u += 4.0f) us.push_back(u);
    for (size_t i = 1; i < us.size(); ++i) lengths.push_back(lengths.back() + length(eyeAt(eye, us[i]) - eyeAt(eye, us[i - 1])));
    // The place on the route where the eye is at a fraction f of its path.
    auto eyeU = [&](float f) {
        float want = lengths.back() * clamp01(f);
        size_t k = size_t(std::lower_bound(lengths.begin(), lengths.end(), want) - lengths.begin());
        k = std::clamp<size_t>(k, 1, lengths.size() - 1);
        float t = (want - lengths[k - 1]) / std::max(1e-6f, lengths[k] - lengths[k - 1]);
        return us[k - 1] + (us[k] - us[k - 1]) * t;
    };
    // What the eye looks at from u, where it has come a distance of gone
    // along its path. The gaze circles as it goes, side to side and up and
    // down, once every 20 s of the closing (which takes the whole path in
    // 755.6 s; part 1's race goes round twice a second): any two moments
    // 10 s apart look opposite ways.
    //
    // The camera takes both paths at the same fraction of their lengths, so
    // the target path must grow in length as the eye's path does: the swing
    // keeps its pace by the eye's distance, not by u, which makes the
    // target path, whose length is mostly the swing's, long where the eye's
    // is, and the two stay in step.
    const float period = lengths.back() * 20.0f / 755.6f;
    auto lookedAt = [&](float u, float gone) {
        float drop = 45.0f + 60.0f * smoothstep(7100.0f, 7900.0f, u) + 40.0f * stretch(u, 3100.0f, 3500.0f, 150.0f);
        float swing = 2.0f * kPi * gone / period;
        Vec3 gaze = kAcross * (215.0f * std::sin(swing)) + Vec3{0.0f, 0.0f, 200.0f * std::cos(swing) - drop};
        return eyeAt(eye, u + lookAhead) + gaze;
    };
    const int n = 2400;
    std::vector<Vec3> eyes, targets;
    for (int i = 0; i < n; ++i) {
        float f = float(i) / float(n - 1);
        float u = eyeU(f);
        eyes.push_back(eyeAt(eye, u));
        targets.push_back(lookedAt(u, f * lengths.back()));
    }
    PathSet set;
    set.paths = {eyes, targets};
    return set;
}

// Around the great star on its lit side: from 55 degrees to one side of the
// light's direction to 55 degrees to the other, rising and falling, while
// the point looked at circles the star's rim, between its notches and its
// tips. The zoom tracks narrow this camera's view to a tenth of its width:
// from this far off, and looking at the rim rather than the middle, the
// narrowest view still holds a tip or an edge against the sky instead of
// one facet filling the frame.
PathSet heroPaths(const EyeHeight& eye) {
    Vec3 hero = heroCentre(eye);
    Vec3 flat = normalize({kLight.x, kLight.y, 0.0f}), side = {-flat.y, flat.x, 0.0f};
    const int n = 240;
    std::vector<Vec3> eyes, targets;
    for (int i = 0; i < n; ++i) {
        float s = float(i) / float(n - 1);
        float az = (-55.0f + 110.0f * s) * kPi / 180.0f;
        float el = (24.0f + 14.0f * std::sin(2.0f * kPi * s)) * kPi / 180.0f;
        float r = 560.0f - 60.0f * std::sin(kPi * s);
        Vec3 dir = (flat * std::cos(az) + side * std::sin(az)) * std::cos(el) + Vec3{0, 0, std::sin(el)};
        eyes.push_back(hero + dir * r);
        float a = 2.0f * kPi * 3.0f * s;
        targets.push_back(hero + side * (85.0f * std::cos(a)) + Vec3{0, 0, 85.0f * std::sin(a)});
    }
    PathSet set;
    set.paths = {eyes, targets};
    return set;
}

}  // namespace

bool generateScenes(const std::string& dir) {
    bool ok = true;
    World world = mushroomWorld();
    EyeHeight eye = eyeHeight(world);
    PathSet journey = journeyPaths(eye);
    Mesh star = starScene(eye, journey.paths[0]);
    if (checkClosedAndOutward(star, "the star scene"))
        ok = write3ds(dir + "/etoile-donuts/etoile-donuts.3ds", star, "etoile", "chrome", {0.9f, 0.9f, 1.0f}) && ok;
    else
        ok = false;
    if (checkClosedAndOutward(world.mesh, "the mushroom world"))
        ok = write3ds(dir + "/champi/champiworld.3ds", world.mesh, "champiworld", "moss", {0.2f, 0.9f, 0.2f}) && ok;
    else
        ok = false;
    ok = writeSpl(dir + "/etoile-donuts/camera_line_droit2.spl", journey) && ok;
    ok = writeSpl(dir + "/etoile-donuts/camera_line_invert2.spl", heroPaths(eye)) && ok;
    return ok;
}

}  // namespace datagen
