// "vorn_mesh" and "vorn_mesh_tour": the triangle mesh of a 3DS scene drawn
// as a flat-shaded, single-colour solid lit by one directional light, in the
// view that the camera layer before it left. Both names make this class.
//
// init compiles the mesh into display lists (one face normal per triangle),
// each a run of consecutive faces with its bounding box, and releases the
// scene; the lists stay with the GL context. A run whose box lies wholly
// outside the view is not played: its triangles would all be clipped away.
// While loading shares (modules/shared_loads.h), meshes of one file get the
// same lists and boxes from the store.
#pragma once
#include <cstdint>
#include <vector>

#include "fx/effect.h"
#include "modules/shared_loads.h"

class Scene3DS;

class MeshEffect : public Effect {
public:
    // "%x %s": colour AARRGGBB, scene file. IoError when the scene does not load.
    ErrorCode init(const char* parameters) override;
    void setParam(int32_t id, float value) override;  // ignored
    void render(float t) override;                    // t ignored
    // Every state change of render, without the mesh's triangles.
    void renderUnseen(float t) override;

    // The diffuse material colour the render sets: red, green, blue, alpha in 0..1.
    void diffuse(float out[4]) const;

    // An axis-aligned box in object coordinates.
    using Box = MeshRuns::Box;

    uint32_t colour = 0;
    uint32_t displayList = 0;  // the first run's list; 0 when none (no faces, or none allocated)
    std::vector<Box> runs;     // run k is list displayList + k

private:
    void compile(Scene3DS& scene);
    void draw(bool triangles);
};

// True when every point of the box lies outside one of the six clip planes
// of clip = projection x modelview (column-major, as GL returns it). Only a
// clear miss counts: a box on or near a plane, or straddling it, is inside.
bool boxOutsideView(const double clip[16], const MeshEffect::Box& box);
