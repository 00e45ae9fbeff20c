// Triangle meshes for the two 3DS scenes: the shapes they are built from,
// the check that every part is a closed surface wound outwards, and the
// 3DS writer.
//
// Every shape is a closed surface with shared corners, its triangles wound
// counter-clockwise seen from outside (the mesh effect culls back faces).
//
// The 3DS writer emits the chunks the production's loader reads:
// 0x4D4D > 0x0002 version, 0x3D3D > (0x3D3E, 0xAFFF material, 0x4000 named
// object > 0x4100 mesh > 0x4110 vertices, 0x4120 faces > 0x4130 group).
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tools/datagen/datagen.h"

namespace datagen {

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

Frame frameFromAxis(Vec3 axis);
// e3 along up, e1 as close to forward as up allows.
Frame frameFacing(Vec3 forward, Vec3 up);

// Torus around the frame's e3 axis.
void addTorus(Mesh& m, Vec3 centre, const Frame& f, float major, float minor, int nu, int nv);
// A five-pointed star with a ridge on both faces, in the frame's e1-e2
// plane facing e3.
void addStar(Mesh& m, Vec3 centre, const Frame& f, float outer, float inner, float depth);

// A solid of revolution about the frame's e3 axis through origin: the
// profile is (radius, height) pairs from a point on the axis to another,
// with the solid on the profile's left as it goes (so a sphere's profile
// runs from its south pole out and up to its north pole); n corners a ring.
void addLathe(Mesh& m, Vec3 origin, const Frame& f, const std::vector<std::pair<float, float>>& profile, int n);

// A prism between two horizontal rings of the same polygon: the base
// polygon (counter-clockwise seen from above, in the frame's e1-e2 plane),
// sunk to depth below origin, and the same polygon scaled by topScale at
// the top, whose height over origin is height + slope * (e1 coordinate).
void addPrism(Mesh& m, Vec3 origin, const Frame& f, const std::vector<std::pair<float, float>>& polygon, float depth,
              float height, float topScale, float slope);

// A tube swept along a curve: at every point of the curve, the section's
// corners (x, y) are placed at point + x * sideways + y * (tangent x
// sideways), sideways being square to the curve all along it. The section
// is counter-clockwise in (x, y); both ends are closed flat.
void addSweep(Mesh& m, const std::vector<Vec3>& curve, Vec3 sideways, const std::vector<std::pair<float, float>>& section);

// Each connected part must be closed (every directed edge met once, and its
// reverse once) and enclose a positive volume, which holds exactly when its
// triangles are counter-clockwise seen from outside.
bool checkClosedAndOutward(const Mesh& m, const char* name);

bool write3ds(const std::string& path, const Mesh& mesh, const char* objectName, const char* material, Vec3 colour);

}  // namespace datagen
