// The mesh effect (see meshfx/mesh_effect.h). Scenes come from the 3DS
// loader (modules/Loader3DS).
#include "meshfx/mesh_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fx/clip_matrix.h"
#include "kernel/scan_text.h"
#include "modules/Loader3DS/scene3ds.h"
#include "modules/shared_loads.h"
#include "platform/opengl.h"

ErrorCode MeshEffect::init(const char* parameters) {
    unsigned int c = 0;
    char path[1024] = {};
    scanText(parameters ? parameters : "", "%x %1023s", &c, path);
    colour = c;
    // The list holds only the geometry (the colour is set at render), so
    // meshes of one file can share it while loading shares.
    SharedLoads* shared = SharedLoads::inUse();
    const FileStamp file = shared ? FileStamp::of(path) : FileStamp{};
    if (const MeshRuns* known = shared ? shared->findMesh(file) : nullptr) {
        displayList = known->firstList;
        runs = known->boxes;
        return Ok;
    }
    Scene3DS* scene = createScene3DS(path, false, true, false);
    if (!scene) return IoError;
    compile(*scene);
    delete scene;
    if (shared) shared->keepMesh(file, MeshRuns{displayList, runs});
    return Ok;
}

// Faces per display list. The generated scenes add their faces object by
// object and the terrain row by row, so a run of consecutive faces covers a
// compact stretch of the world. Shorter runs fit the view more closely: at
// 128 faces the closing tour submits about a quarter fewer triangles than at
// 1024 (all of them outside the view, so each saved only vertex work), and
// the box tests and list calls of the extra runs cost less than that saves,
// also for the star scene, which is mostly in view.
constexpr uint32_t kFacesPerRun = 128;

void MeshEffect::compile(Scene3DS& scene) {
    // Three corners per face, each with the face's unit normal, gathered into
    // arrays so that each list is compiled by one draw instead of one call
    // per vertex.
    const uint32_t vertices = scene.vertexCount();
    const uint32_t faces = scene.faceCount();
    std::vector<float> positions;
    std::vector<float> normals;
    positions.reserve(size_t(faces) * 9);
    normals.reserve(size_t(faces) * 9);
    for (uint32_t i = 0; i < faces; ++i) {
        Vector3 normal;
        Face3DS face;
        scene.getFaceNormal(i, normal);
        scene.getFace(i, face);
        // A corner index past the vertex list names no vertex: such a face is left out.
        if (face.a >= vertices || face.b >= vertices || face.c >= vertices) continue;
        Vertex3DS corners[3];
        scene.getVertex(face.a, corners[0]);
        scene.getVertex(face.b, corners[1]);
        scene.getVertex(face.c, corners[2]);
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        if (length != 0.0f) normal = Vector3{normal.x / length, normal.y / length, normal.z / length};
        for (const Vertex3DS& v : corners) {
            normals.insert(normals.end(), {normal.x, normal.y, normal.z});
            positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
        }
    }
    const size_t corners = positions.size() / 3;
    const size_t perRun = size_t(kFacesPerRun) * 3;
    const size_t count = (corners + perRun - 1) / perRun;
    runs.clear();
    if (count == 0) return;
    displayList = glGenLists(GLsizei(count));
    if (displayList == 0) return;
    // Array pointers and enables are client state, set outside the lists;
    // each draw reads the arrays while its list is compiled.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    for (size_t k = 0; k < count; ++k) {
        const size_t first = k * perRun, end = std::min(corners, first + perRun);
        Box box{{positions[first * 3], positions[first * 3 + 1], positions[first * 3 + 2]},
                {positions[first * 3], positions[first * 3 + 1], positions[first * 3 + 2]}};
        for (size_t v = first; v < end; ++v)
            for (int a = 0; a < 3; ++a) {
                box.lo[a] = std::min(box.lo[a], positions[v * 3 + a]);
                box.hi[a] = std::max(box.hi[a], positions[v * 3 + a]);
            }
        runs.push_back(box);
        glNewList(displayList + GLuint(k), GL_COMPILE);
        glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(end - first));
        glEndList();
    }
    glPopClientAttrib();
}

bool boxOutsideView(const double clip[16], const MeshEffect::Box& box) {
    // Clip coordinates of the eight corners.
    double c[8][4];
    for (int k = 0; k < 8; ++k) {
        const double p[3] = {(k & 1) ? box.hi[0] : box.lo[0], (k & 2) ? box.hi[1] : box.lo[1],
                             (k & 4) ? box.hi[2] : box.lo[2]};
        for (int r = 0; r < 4; ++r) c[k][r] = clip[r] * p[0] + clip[4 + r] * p[1] + clip[8 + r] * p[2] + clip[12 + r];
    }
    // Plane -w <= x (or y, z) and x <= w: a corner is out when w + s*x is
    // negative by more than the rounding GL's own single-precision transform
    // could hide.
    for (int axis = 0; axis < 3; ++axis)
        for (double sign : {1.0, -1.0}) {
            bool allOut = true;
            for (int k = 0; k < 8 && allOut; ++k) {
                const double w = c[k][3], s = sign * c[k][axis];
                allOut = w + s < -1e-4 * (std::fabs(w) + std::fabs(s));
            }
            if (allOut) return true;
        }
    return false;
}

void MeshEffect::setParam(int32_t, float) {}

void MeshEffect::diffuse(float out[4]) const {
    out[0] = float((colour >> 16) & 0xFFu) / 255.0f;
    out[1] = float((colour >> 8) & 0xFFu) / 255.0f;
    out[2] = float(colour & 0xFFu) / 255.0f;
    out[3] = float((colour >> 24) & 0xFFu) / 255.0f;
}

void MeshEffect::render(float) { draw(true); }

void MeshEffect::renderUnseen(float) { draw(false); }

void MeshEffect::draw(bool triangles) {
    float material[4];
    diffuse(material);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    const float light[4] = {100.0f, 50.0f, 50.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // The lists hold the triangles alone: played back, they change no state.
    if (triangles && displayList != 0) {
        double clip[16];
        currentClipMatrix(clip);
        for (size_t k = 0; k < runs.size(); ++k)
            if (!boxOutsideView(clip, runs[k])) glCallList(displayList + GLuint(k));
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}
