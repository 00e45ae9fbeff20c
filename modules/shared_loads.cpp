// Loads shared by file (see modules/shared_loads.h).
#include "modules/shared_loads.h"


#include <string>

#include "modules/picture.h"
#include "platform/files.h"
#include "platform/opengl.h"

namespace {
// The store loadSharedTexture consults, or null when no SharedLoads::Use is alive; then every load
// goes straight to loadTexture.
SharedLoads* current = nullptr;
}  // namespace

FileStamp FileStamp::of(const char* path) {
    std::string name = path ? path : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    FileStamp stamp;
    // An empty name or a path that is not a regular file leaves ok false, which findTexture,
    // keepTexture, findMesh and keepMesh all ignore.
    if (name.empty()) return stamp;
    const platform::FileStatus status = platform::fileStatus(name);
    if (status.kind != platform::FileKind::Regular) return stamp;
    stamp.ok = true;
    stamp.device = status.device;
    stamp.inode = status.inode;
    stamp.size = int64_t(status.size);
    // The nanosecond time is split in two: 1500000000 ns gives 1 second and 500000000 nanoseconds.
    stamp.modifiedSeconds = status.modifiedNs / 1000000000;
    stamp.modifiedNanoseconds = status.modifiedNs % 1000000000;
    return stamp;
}

uint32_t SharedLoads::findTexture(const FileStamp& file) const {
    if (!file.ok) return 0;
    auto it = textures_.find(file);
    if (it == textures_.end()) return 0;
    // A hit marks the file as asked for, so the next releaseUnused keeps its texture.
    askedTextures_.insert(file);
    return it->second;
}

void SharedLoads::keepTexture(const FileStamp& file, uint32_t texture) {
    if (!file.ok || texture == 0) return;
    textures_[file] = texture;
    askedTextures_.insert(file);
}

const MeshRuns* SharedLoads::findMesh(const FileStamp& file) const {
    if (!file.ok) return nullptr;
    auto it = meshes_.find(file);
    if (it == meshes_.end()) return nullptr;
    askedMeshes_.insert(file);
    return &it->second;
}

void SharedLoads::keepMesh(const FileStamp& file, const MeshRuns& mesh) {
    if (!file.ok || mesh.firstList == 0) return;
    meshes_[file] = mesh;
    askedMeshes_.insert(file);
}

// Call this before a round of loads; releaseUnused after the round deletes whatever that round did
// not find or keep.
void SharedLoads::beginLoading() {
    askedTextures_.clear();
    askedMeshes_.clear();
}

void SharedLoads::releaseUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (askedTextures_.count(it->first)) {
            ++it;
            continue;
        }
        const GLuint name = it->second;
        glDeleteTextures(1, &name);
        it = textures_.erase(it);
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (askedMeshes_.count(it->first)) {
            ++it;
            continue;
        }
        // The mesh owns boxes.size() consecutive display lists starting at firstList.
        glDeleteLists(it->second.firstList, GLsizei(it->second.boxes.size()));
        it = meshes_.erase(it);
    }
}

SharedLoads* SharedLoads::inUse() { return current; }

// Uses nest: each one restores the store that was current before it.
SharedLoads::Use::Use(SharedLoads& store) : previous_(current) { current = &store; }

SharedLoads::Use::~Use() { current = previous_; }

ErrorCode loadSharedTexture(const char* path, uint32_t* texture) {
    SharedLoads* store = SharedLoads::inUse();
    if (!store) return loadTexture(path, texture);
    // Stamped before reading: a file that changes while it is read is read
    // again next time.
    const FileStamp file = FileStamp::of(path);
    if (uint32_t made = store->findTexture(file)) {
        // Binding on a hit matches loadTexture, which leaves its new texture bound.
        glBindTexture(GL_TEXTURE_2D, made);
        *texture = made;
        return Ok;
    }
    ErrorCode result = loadTexture(path, texture);
    // Only a successful load is kept, so a failed file is tried again on the next call.
    if (result == Ok) store->keepTexture(file, *texture);
    return result;
}
