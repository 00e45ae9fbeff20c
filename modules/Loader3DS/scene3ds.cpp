// Loader3DS: reads the chunk tree of a 3DS file into a Scene3DS.
//
// The file is walked where it lies, through a small window of its bytes, so
// memory follows what the mesh holds, never the file's size: a chunk the
// loader does not handle is stepped over without being read. The header
// comes first; a file that does not start with the main chunk is refused
// after six bytes. Every length and count is checked against what its chunk
// (and so the file) can hold before anything is allocated or read: a chunk
// shorter than its 6-byte header, a chunk that runs past its parent or past
// the end of the file, a list whose count needs more bytes than its chunk
// has, or a name without its end inside its chunk fails the load with
// IoError. The material table grows geometrically and material groups find
// their material through an index by name, so the cost stays linear in the
// number of chunks. Face corners must name vertices of the mesh;
// face indices of a material group that name no face are passed over. The
// reason of the last failed load is kept for tools (scene3DSFailure).
#include "modules/Loader3DS/scene3ds.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"

namespace {

constexpr uint16_t kMain = 0x4D4D;
constexpr uint16_t kEditor = 0x3D3D;
constexpr uint16_t kObject = 0x4000;
constexpr uint16_t kMesh = 0x4100;
constexpr uint16_t kVertexList = 0x4110;
constexpr uint16_t kFaceList = 0x4120;
constexpr uint16_t kFaceMaterial = 0x4130;
constexpr uint16_t kMapping = 0x4140;
constexpr uint16_t kMaterial = 0xAFFF;
constexpr uint16_t kMaterialName = 0xA000;
constexpr uint16_t kAmbient = 0xA010;
constexpr uint16_t kDiffuse = 0xA020;
constexpr uint16_t kSpecular = 0xA030;
constexpr uint16_t kTextureMap = 0xA200;
constexpr uint16_t kMapFile = 0xA300;
constexpr uint16_t kColourFloat = 0x0010;
constexpr uint16_t kColour24 = 0x0011;

constexpr uint32_t kMaxMaterials = 65535;
constexpr uint32_t kUnnamed = 0xFFFFFFFFu;  // a face no material group named (yet)

std::string lastFailure;

void release(Scene3DS& s) {
    s.positions.clear();
    s.vertexNormals.clear();
    s.texCoords.clear();
    s.faces.clear();
    s.faceNormals.clear();
    s.materials.clear();
    s.faceNormalsValid = s.vertexNormalsValid = s.texCoordsWanted = false;
}

// Random access to an open file through one 64 KiB window. A read that
// fails yields zeros and is remembered; the load then fails as a whole.
class FileWindow {
public:
    FileWindow(std::FILE* file, size_t size) : file_(file), size_(size) {}

    size_t size() const { return size_; }
    bool failed() const { return failed_; }

    uint8_t byte(size_t at) {
        if (at < start_ || at >= start_ + filled_) fill(at);
        return at >= start_ && at < start_ + filled_ ? window_[at - start_] : 0;
    }

    // The first NUL in [at, end), or end when there is none.
    size_t findNul(size_t at, size_t end) {
        while (at < end) {
            if (at < start_ || at >= start_ + filled_) fill(at);
            if (at >= start_ + filled_) return end;
            size_t stop = std::min(end, start_ + filled_);
            const void* nul = std::memchr(window_ + (at - start_), 0, stop - at);
            if (nul) return start_ + size_t(static_cast<const uint8_t*>(nul) - window_);
            at = stop;
        }
        return end;
    }

private:
    void fill(size_t at) {
        start_ = at;
        filled_ = 0;
        size_t want = std::min(sizeof window_, size_ > at ? size_ - at : 0);
        while (filled_ < want) {
            const int64_t n = platform::readFileAt(file_, at + filled_, window_ + filled_, want - filled_);
            if (n <= 0) {
                failed_ = true;
                return;
            }
            filled_ += size_t(n);
        }
    }

    std::FILE* file_;
    size_t size_;
    size_t start_ = 0;
    size_t filled_ = 0;
    bool failed_ = false;
    uint8_t window_[65536];
};

class Loader {
public:
    Loader(Scene3DS& scene, FileWindow& file) : s_(scene), d_(file), size_(file.size()) {}

    bool run() {
        if (size_ < 2 || u16(0) != kMain) return fail("not a 3DS file (the first chunk is not 0x4D4D)");
        if (size_ < 6) return fail("the file ends inside the header of the main chunk");
        uint32_t length = u32(2);
        if (length < 6) return fail("the main chunk is shorter than its header");
        if (length > size_) return fail("the file ends inside the main chunk (%u of %u bytes)", unsigned(size_),
                                        unsigned(length));
        return children(6, length, [&](uint16_t id, size_t at, size_t end) {
            return id == kEditor ? editor(at, end) : true;
        });
    }

    bool finish() {
        for (uint32_t i = 0; i < s_.faceCount(); ++i) {
            Face3DS& f = s_.faces[i];
            uint32_t worst = std::max(f.a, std::max(f.b, f.c));
            if (worst >= s_.vertexCount())
                return fail("face %u names vertex %u of a mesh of %u vertices", unsigned(i), unsigned(worst),
                            unsigned(s_.vertexCount()));
            if (f.material == kUnnamed) f.material = s_.materialCount();
        }
        return true;
    }

    std::string failure;

private:
    bool fail(const char* format, ...) __attribute__((format(QUILLON_PRINTF, 2, 3))) {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        failure = text;
        return false;
    }

    uint16_t u16(size_t at) { return uint16_t(d_.byte(at) | d_.byte(at + 1) << 8); }
    uint32_t u32(size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    float f32(size_t at) {
        uint32_t w = u32(at);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }

    // Walks the child chunks in [at, end); handle(id, content start, chunk end).
    template <class Handle>
    bool children(size_t at, size_t end, Handle&& handle) {
        while (at < end) {
            if (end - at < 6) return fail("a chunk header at byte %zu runs past its parent", at);
            uint16_t id = u16(at);
            uint32_t length = u32(at + 2);
            if (length < 6) return fail("chunk 0x%04X at byte %zu is shorter than its header", id, at);
            if (length > end - at)
                return fail("chunk 0x%04X at byte %zu runs past its parent (%u bytes, %zu left)", id, at,
                            unsigned(length), end - at);
            if (!handle(id, at + 6, at + length)) return false;
            at += length;
        }
        return true;
    }

    // A NUL-ended name inside [at, end); at most 255 bytes are kept.
    bool name(size_t& at, size_t end, char* out, const char* what) {
        size_t nul = d_.findNul(at, end);
        if (nul == end) return fail("the %s at byte %zu has no end inside its chunk", what, at);
        size_t length = nul - at;
        if (out) {
            size_t kept = std::min<size_t>(length, 255);
            for (size_t i = 0; i < kept; ++i) out[i] = char(d_.byte(at + i));
            out[kept] = '\0';
        }
        at += length + 1;
        return true;
    }

    // A 16-bit count at `at` of records of `record` bytes, all inside end.
    bool count(size_t at, size_t end, size_t record, const char* what, uint32_t& n) {
        if (end - at < 2) return fail("the %s at byte %zu has no room for its count", what, at);
        n = u16(at);
        if (size_t(n) * record > end - at - 2)
            return fail("the %s at byte %zu announces %u entries but its chunk holds %zu bytes", what, at,
                        unsigned(n), end - at - 2);
        return true;
    }

    bool editor(size_t at, size_t end) {
        return children(at, end, [&](uint16_t id, size_t content, size_t chunkEnd) {
            if (id == kObject) {
                if (objectSeen_) return true;  // only the first object counts
                objectSeen_ = true;
                return object(content, chunkEnd);
            }
            if (id == kMaterial) return material(content, chunkEnd);
            return true;
        });
    }

    bool object(size_t at, size_t end) {
        if (!name(at, end, nullptr, "object name")) return false;
        return children(at, end, [&](uint16_t id, size_t content, size_t chunkEnd) {
            return id == kMesh ? mesh(content, chunkEnd) : true;
        });
    }

    bool mesh(size_t at, size_t end) {
        return children(at, end, [&](uint16_t id, size_t content, size_t chunkEnd) {
            switch (id) {
                case kVertexList: return vertices(content, chunkEnd);
                case kFaceList: return faces(content, chunkEnd);
                case kMapping: return mapping(content, chunkEnd);
                default: return true;
            }
        });
    }

    // A later list of the same kind in the mesh replaces the earlier one.
    bool vertices(size_t at, size_t end) {
        uint32_t n = 0;
        if (!count(at, end, 12, "vertex list", n)) return false;
        s_.positions.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            size_t p = at + 2 + 12 * size_t(i);
            s_.positions[i] = Vector3{f32(p), f32(p + 4), f32(p + 8)};
        }
        return true;
    }

    bool faces(size_t at, size_t end) {
        uint32_t n = 0;
        if (!count(at, end, 8, "face list", n)) return false;
        s_.faces.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            size_t p = at + 2 + 8 * size_t(i);
            s_.faces[i] = Face3DS{u16(p), u16(p + 2), u16(p + 4), kUnnamed};
        }
        return children(at + 2 + 8 * size_t(n), end, [&](uint16_t id, size_t content, size_t chunkEnd) {
            return id == kFaceMaterial ? faceMaterial(content, chunkEnd) : true;
        });
    }

    bool faceMaterial(size_t at, size_t end) {
        char group[256];
        if (!name(at, end, group, "material group name")) return false;
        uint32_t m = 0;
        if (!count(at, end, 2, "material group", m)) return false;
        // Only the materials read so far: one defined later is not found.
        auto found = byName_.find(group);
        uint32_t index = found != byName_.end() ? found->second : s_.materialCount();
        for (uint32_t i = 0; i < m; ++i) {
            uint32_t face = u16(at + 2 + 2 * size_t(i));
            if (face < s_.faceCount()) s_.faces[face].material = index;
        }
        return true;
    }

    bool mapping(size_t at, size_t end) {
        uint32_t n = 0;
        if (!count(at, end, 8, "mapping list", n)) return false;
        s_.texCoords.resize(2 * size_t(n));
        for (uint32_t i = 0; i < n; ++i) {
            size_t p = at + 2 + 8 * size_t(i);
            s_.texCoords[2 * size_t(i)] = f32(p);
            s_.texCoords[2 * size_t(i) + 1] = f32(p + 4);
        }
        return true;
    }

    bool material(size_t at, size_t end) {
        if (s_.materialCount() >= kMaxMaterials) return fail("more than %u materials", unsigned(kMaxMaterials));
        // The vector grows geometrically; nothing below adds a material, so
        // the reference stays good.
        uint32_t index = s_.materialCount();
        Material3DS& m = s_.materials.emplace_back();
        // Groups come after whole materials, so a material's final name is
        // the one a group can find; the first material of a name wins.
        bool ok = children(at, end, [&](uint16_t id, size_t content, size_t chunkEnd) {
            switch (id) {
                case kMaterialName: return name(content, chunkEnd, m.name, "material name");
                case kAmbient: return colour(content, chunkEnd, m.ambient);
                case kDiffuse: return colour(content, chunkEnd, m.diffuse);
                case kSpecular: return colour(content, chunkEnd, m.specular);
                case kTextureMap:
                    m.textured = 1;
                    return children(content, chunkEnd, [&](uint16_t sub, size_t subContent, size_t subEnd) {
                        return sub == kMapFile ? name(subContent, subEnd, m.textureMap, "texture map name") : true;
                    });
                default: return true;
            }
        });
        if (ok) byName_.emplace(m.name, index);
        return ok;
    }

    // The first sub-chunk decides; whatever follows it is passed over.
    bool colour(size_t at, size_t end, Vector3& out) {
        if (at == end) return true;
        if (end - at < 6) return fail("a colour sub-chunk at byte %zu runs past its parent", at);
        uint16_t id = u16(at);
        uint32_t length = u32(at + 2);
        if (length < 6 || length > end - at) return fail("colour sub-chunk 0x%04X at byte %zu is broken", id, at);
        size_t content = at + 6;
        size_t room = length - 6;
        if (id == kColourFloat) {
            if (room < 12) return fail("colour sub-chunk 0x0010 at byte %zu is too short", at);
            out = Vector3{f32(content), f32(content + 4), f32(content + 8)};
        } else if (id == kColour24) {
            if (room < 3) return fail("colour sub-chunk 0x0011 at byte %zu is too short", at);
            out = Vector3{d_.byte(content) / 255.0f, d_.byte(content + 1) / 255.0f, d_.byte(content + 2) / 255.0f};
        }
        return true;
    }

    Scene3DS& s_;
    FileWindow& d_;
    size_t size_;
    bool objectSeen_ = false;
    std::unordered_map<std::string, uint32_t> byName_;
};

void computeFaceNormals(Scene3DS& s) {
    s.faceNormals.resize(s.faces.size());
    for (uint32_t i = 0; i < s.faceCount(); ++i) {
        const Face3DS& f = s.faces[i];
        const Vector3& p = s.positions[f.a];
        const Vector3& q = s.positions[f.b];
        const Vector3& r = s.positions[f.c];
        Vector3 e1{q.x - p.x, q.y - p.y, q.z - p.z};
        Vector3 e2{r.x - p.x, r.y - p.y, r.z - p.z};
        Vector3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length != 0.0f) n = Vector3{n.x / length, n.y / length, n.z / length};
        s.faceNormals[i] = n;
    }
    s.faceNormalsValid = true;
}

// Each vertex sums, in face order, the normals of the faces that name it
// (once per face), as a pass over every face per vertex would, in one pass.
void computeVertexNormals(Scene3DS& s) {
    s.vertexNormals.assign(s.positions.size(), Vector3{});
    auto add = [&](uint32_t v, const Vector3& n) {
        Vector3& sum = s.vertexNormals[v];
        sum.x += n.x;
        sum.y += n.y;
        sum.z += n.z;
    };
    for (uint32_t i = 0; i < s.faceCount(); ++i) {
        const Face3DS& f = s.faces[i];
        const Vector3& n = s.faceNormals[i];
        add(f.a, n);
        if (f.b != f.a) add(f.b, n);
        if (f.c != f.a && f.c != f.b) add(f.c, n);
    }
    for (Vector3& n : s.vertexNormals) {
        float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length != 0.0f) n = Vector3{n.x / length, n.y / length, n.z / length};
    }
    s.vertexNormalsValid = true;
}

}  // namespace

ErrorCode Scene3DS::load(const char* path, bool wantTexCoords, bool wantFaceNormals, bool wantVertexNormals) {
    release(*this);
    lastFailure.clear();
    // A regular file only: anything else is refused without waiting on it.
    std::FILE* file = platform::openFile(path ? path : "", platform::OpenMode::Read, &lastFailure);
    if (!file) {
        int saved = errno;
        noteFileFailure(path ? path : "", lastFailure.c_str());
        errno = saved;  // IoError's text tells why the open failed
        return IoError;
    }
    const int64_t fileBytes = platform::openFileSize(file);
    if (fileBytes < 0) {
        std::fclose(file);
        lastFailure = "its size cannot be told";
        noteFileFailure(path, lastFailure.c_str());
        errno = EIO;
        return IoError;
    }
    FileWindow* window = new (std::nothrow) FileWindow(file, size_t(fileBytes));
    if (!window) {
        std::fclose(file);
        lastFailure = "not enough memory";
        noteFileFailure(path, lastFailure.c_str());
        errno = ENOMEM;
        return IoError;
    }
    Loader loader(*this, *window);
    bool ok = loader.run() && loader.finish();
    if (window->failed()) {
        ok = false;
        loader.failure = "read error";
    }
    delete window;
    std::fclose(file);
    if (!ok) {
        lastFailure = loader.failure;
        release(*this);
        noteFileFailure(path, lastFailure.c_str());
        errno = EIO;
        return IoError;
    }
    if (wantTexCoords) texCoordsWanted = true;
    if (wantFaceNormals) {
        computeFaceNormals(*this);
        if (wantVertexNormals && faceNormalsValid) computeVertexNormals(*this);
    }
    return Ok;
}

uint32_t Scene3DS::vertexCount() { return uint32_t(positions.size()); }

void Scene3DS::getVertex(uint32_t index, Vertex3DS& out) {
    if (index >= vertexCount()) return;
    out.position = positions[index];
    if (vertexNormalsValid) out.normal = vertexNormals[index];
    if (texCoordsWanted && index < texCoordCount()) {
        out.u = texCoords[2 * size_t(index)];
        out.v = texCoords[2 * size_t(index) + 1];
    }
}

uint32_t Scene3DS::faceCount() { return uint32_t(faces.size()); }

void Scene3DS::getFace(uint32_t index, Face3DS& out) {
    if (index >= faceCount()) return;
    out.a = faces[index].a;
    out.b = faces[index].b;
    out.c = faces[index].c;
}

void Scene3DS::getFaceNormal(uint32_t index, Vector3& out) {
    if (faceNormalsValid && index < faceCount()) out = faceNormals[index];
}

const char* scene3DSFailure() { return lastFailure.c_str(); }

Scene3DS* createScene3DS(const char* path, bool wantTexCoords, bool wantFaceNormals, bool wantVertexNormals) {
    Scene3DS* scene = new (std::nothrow) Scene3DS;
    if (!scene) return nullptr;
    if (scene->load(path, wantTexCoords, wantFaceNormals, wantVertexNormals) != Ok) {
        int saved = errno;
        delete scene;
        errno = saved;
        return nullptr;
    }
    return scene;
}
