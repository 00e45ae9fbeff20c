// The shapes of the 3DS scenes, the closed-surface check and the 3DS
// writer (see tools/datagen/scene_mesh.h).
#include "tools/datagen/scene_mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace datagen {

namespace {

// Builds a little-endian byte buffer of nested chunks. Each begin() must be matched by one end(),
// innermost first, because open_ is a stack holding the offset of each open chunk's length field.
class ChunkWriter {
public:
    void begin(uint16_t id) {
        u16(id);
        open_.push_back(bytes_.size());
        // The length is not known until every subchunk has been written, so four placeholder bytes
        // hold its place.
        u32(0);  // patched by end()
    }
    void end() {
        size_t at = open_.back();
        open_.pop_back();
        // The length counts from the chunk's own 2-byte id, which sits just before the length
        // field at `at`. For example, an empty chunk has its id at 0 and its length at 2, leaving
        // size 6, so the length is 6 - 2 + 2 = 6.
        uint32_t length = uint32_t(bytes_.size() - at + 2);
        for (int i = 0; i < 4; ++i) bytes_[at + size_t(i)] = uint8_t(length >> (8 * i));
    }
    void u8(uint8_t v) { bytes_.push_back(v); }
    // Writes the low byte first, and u32 writes its low half first, so the output is little-endian
    // whatever the host's byte order.
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    // Copies the float's bit pattern into an integer and writes it like any other 32-bit value.
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    // Writes each character, then a terminating zero byte.
    void str(const char* s) {
        for (; *s; ++s) u8(uint8_t(*s));
        u8(0);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> open_;
};

}  // namespace

bool write3ds(const std::string& path, const Mesh& mesh, const char* objectName, const char* material, Vec3 colour) {
    // Counts and indices are written as 16-bit values below, so larger meshes are refused before
    // anything is written.
    if (mesh.vertices.size() > 65535 || mesh.faces.size() > 65535) {
        std::fprintf(stderr, "datagen: %s has too many vertices or faces for 3DS (%zu and %zu; at most 65535 each)\n", path.c_str(),
                     mesh.vertices.size(), mesh.faces.size());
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
    // The first of these three colours is a fifth of `colour`, the second is `colour` itself, and
    // the third is a fixed grey of 0.3.
    for (uint16_t id : {uint16_t(0xA010), uint16_t(0xA020), uint16_t(0xA030)}) {
        Vec3 c = id == 0xA010 ? colour * 0.2f : (id == 0xA020 ? colour : Vec3{0.3f, 0.3f, 0.3f});
        w.begin(id);
        w.begin(0x0011);
        // Each channel is clamped to [0, 1], scaled and rounded to a byte. For example, 0.2
        // becomes 51 and 1.0 becomes 255.
        w.u8(uint8_t(std::lround(clamp01(c.x) * 255.0f)));
        w.u8(uint8_t(std::lround(clamp01(c.y) * 255.0f)));
        w.u8(uint8_t(std::lround(clamp01(c.z) * 255.0f)));
        w.end();
        w.end();
    }
    w.end();  // 0xAFFF
    w.begin(0x4000);
    // The object's name comes before its subchunks, inside 0x4000.
    w.str(objectName);
    w.begin(0x4100);
    w.begin(0x4110);
    // The vertex count is followed by three floats per vertex.
    w.u16(uint16_t(mesh.vertices.size()));
    for (const Vec3& v : mesh.vertices) {
        w.f32(v.x);
        w.f32(v.y);
        w.f32(v.z);
    }
    w.end();
    w.begin(0x4120);
    w.u16(uint16_t(mesh.faces.size()));
    // Each face is written as three 16-bit corner indices followed by a flag word.
    for (const auto& f : mesh.faces) {
        w.u16(uint16_t(f[0]));
        w.u16(uint16_t(f[1]));
        w.u16(uint16_t(f[2]));
        w.u16(0x0007);  // all three edges visible
    }
    // This chunk opens before 0x4120 is ended, so it nests inside the face chunk. It lists the
    // material name and then every face index, so all faces share one material.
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

// The helper axis is chosen away from e3 so that their cross product is not near zero. For
// example, axis (0,0,1) has |z| = 1 >= 0.9, so it takes helper (1,0,0). That gives e1 = (0,-1,0)
// and e2 = (1,0,0), and e1 x e2 = (0,0,1).
Frame frameFromAxis(Vec3 axis) {
    Frame f;
    f.e3 = normalize(axis);
    Vec3 helper = std::fabs(f.e3.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    f.e1 = normalize(cross(helper, f.e3));
    f.e2 = cross(f.e3, f.e1);
    return f;
}

Frame frameFacing(Vec3 forward, Vec3 up) {
    Frame f;
    f.e3 = normalize(up);
    // Removes forward's component along up, then normalizes what is left.
    f.e1 = normalize(forward - f.e3 * dot(forward, f.e3));
    f.e2 = cross(f.e3, f.e1);
    return f;
}

// Builds an nu by nv grid: u goes round e3 and v goes round the tube. A 24 by 12 torus has 288
// vertices and 576 triangles.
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
    // The modulo wraps i = nu and j = nv back to 0, so the last row and column of quads share the
    // first corners and the surface closes with no seam.
    auto idx = [&](int i, int j) { return first + uint32_t((i % nu) * nv + (j % nv)); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) m.quad(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), idx(i, j + 1));
}

// Makes two apexes at plus and minus depth and a ring of 10 corners. Tips and notches alternate
// every 36 degrees, starting with a tip at 90 degrees. The front and back fans use opposite corner
// orders.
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

// The profile's two end points become single poles on the axis. Only the interior points make
// rings of n corners, so a three-point profile yields one ring and 2 + n vertices.
void addLathe(Mesh& m, Vec3 origin, const Frame& f, const std::vector<std::pair<float, float>>& profile, int n) {
    const size_t last = profile.size() - 1;
    uint32_t first = m.add(origin + f.apply({0, 0, profile.front().second}));
    uint32_t rings = uint32_t(m.vertices.size());
    for (size_t i = 1; i < last; ++i)
        for (int j = 0; j < n; ++j) {
            float u = 2.0f * kPi * float(j) / float(n);
            auto [r, z] = profile[i];
            m.add(origin + f.apply({r * std::cos(u), r * std::sin(u), z}));
        }
    uint32_t end = m.add(origin + f.apply({0, 0, profile.back().second}));
    // Ring numbers here start at 1, matching profile indices, hence the i - 1.
    auto idx = [&](size_t i, int j) { return rings + uint32_t((i - 1) * size_t(n) + size_t(j % n)); };
    // With the solid on the profile's left, (ring i, j), (i, j + 1),
    // (i + 1, j + 1), (i + 1, j) runs counter-clockwise seen from outside.
    for (int j = 0; j < n; ++j) {
        m.tri(first, idx(1, j + 1), idx(1, j));
        for (size_t i = 1; i + 1 < last; ++i) m.quad(idx(i, j), idx(i, j + 1), idx(i + 1, j + 1), idx(i + 1, j));
        m.tri(idx(last - 1, j), idx(last - 1, j + 1), end);
    }
}

void addPrism(Mesh& m, Vec3 origin, const Frame& f, const std::vector<std::pair<float, float>>& polygon, float depth,
              float height, float topScale, float slope) {
    // Makes a bottom ring at -depth and a top ring scaled by topScale. For example, with slope
    // 0.1, x = 10 and topScale 0.5, the top corner sits at height + 0.5.
    const uint32_t n = uint32_t(polygon.size());
    uint32_t bottom = uint32_t(m.vertices.size());
    for (auto [x, y] : polygon) m.add(origin + f.apply({x, y, -depth}));
    uint32_t top = uint32_t(m.vertices.size());
    for (auto [x, y] : polygon) m.add(origin + f.apply({x * topScale, y * topScale, height + slope * x * topScale}));
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t k1 = (k + 1) % n;
        m.quad(bottom + k, bottom + k1, top + k1, top + k);
    }
    // Both caps are fans from corner 0. The bottom fan reverses the top's order so that it faces
    // down.
    for (uint32_t k = 1; k + 1 < n; ++k) {
        m.tri(top, top + k, top + k + 1);
        m.tri(bottom, bottom + k + 1, bottom + k);
    }
}

void addSweep(Mesh& m, const std::vector<Vec3>& curve, Vec3 sideways, const std::vector<std::pair<float, float>>& section) {
    const uint32_t n = uint32_t(section.size()), count = uint32_t(curve.size());
    uint32_t first = uint32_t(m.vertices.size());
    for (uint32_t i = 0; i < count; ++i) {
        // The tangent is a central difference at interior points and one-sided at the ends. For
        // example, i = 0 uses curve[1] - curve[0].
        Vec3 tangent = normalize(curve[std::min(i + 1, count - 1)] - curve[i == 0 ? 0 : i - 1]);
        Vec3 across = normalize(cross(tangent, sideways));
        for (auto [x, y] : section) m.add(curve[i] + sideways * x + across * y);
    }
    // sideways x across = tangent: the section runs counter-clockwise seen
    // from ahead, so (corner k, k + 1) then on along the curve faces out.
    auto idx = [&](uint32_t i, uint32_t k) { return first + i * n + k % n; };
    for (uint32_t i = 0; i + 1 < count; ++i)
        for (uint32_t k = 0; k < n; ++k) m.quad(idx(i, k), idx(i, k + 1), idx(i + 1, k + 1), idx(i + 1, k));
    // The two end caps are fans from corner 0 with opposite orders, so each faces away from the
    // tube.
    for (uint32_t k = 1; k + 1 < n; ++k) {
        m.tri(idx(0, 0), idx(0, k + 1), idx(0, k));
        m.tri(idx(count - 1, 0), idx(count - 1, k), idx(count - 1, k + 1));
    }
}

bool checkClosedAndOutward(const Mesh& m, const char* name) {
    // Counts each directed edge. A closed, consistently wound surface has every edge once and its
    // reverse once, which rules out holes, flipped faces and edges shared by three or more faces.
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
    // Union-find over vertices, recursive through std::function, with path compression on each
    // lookup.
    std::function<uint32_t(uint32_t)> root = [&](uint32_t i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (const auto& f : m.faces) {
        // Joins each face's other two corners to its first, so every connected part ends up under
        // one root.
        parent[root(f[1])] = root(f[0]);
        parent[root(f[2])] = root(f[0]);
    }
    std::map<uint32_t, double> volume;
    for (const auto& f : m.faces) {
        Vec3 a = m.vertices[f[0]], b = m.vertices[f[1]], c = m.vertices[f[2]];
        // Sums the signed volumes of the tetrahedra formed by the origin and each face, per part.
        // For a closed part the sum does not depend on the origin, and it is positive when the
        // faces are counter-clockwise seen from outside.
        volume[root(f[0])] += double(dot(a, cross(b, c))) / 6.0;
    }
    for (const auto& [part, v] : volume) {
        if (!(v > 0.0)) {  // a corner that is not a number fails too
            std::fprintf(stderr, "datagen: a part of %s is wound inside out (volume %g)\n", name, v);
            return false;
        }
    }
    return true;
}

}  // namespace datagen
