// Loads shared by file (see modules/shared_loads.h).
#include "modules/shared_loads.h"


#include <string>

#include "modules/picture.h"
#include "platform/files.h"
#include "platform/opengl.h"

namespace {
SharedLoads* current = nullptr;
}  // namespace

FileStamp FileStamp::of(const char* path) {
    std::string name = path ? path : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    FileStamp stamp;
    if (name.empty()) return stamp;
    const platform::FileStatus status = platform::fileStatus(name);
    if (status.kind != platform::FileKind::Regular) return stamp;
    stamp.ok = true;
    stamp.device = status.device;
    stamp.inode = status.inode;
    stamp.size = int64_t(status.size);
    stamp.modifiedSeconds = status.modifiedNs / 1000000000;
    stamp.modifiedNanoseconds = status.modifiedNs % 1000000000;
    return stamp;
}

uint32_t SharedLoads::findTexture(const FileStamp& file) const {
    if (!file.ok) return 0;
    auto it = textures_.find(file);
    return it == textures_.end() ? 0 : it->second;
}

void SharedLoads::keepTexture(const FileStamp& file, uint32_t texture) {
    if (file.ok && texture != 0) textures_[file] = texture;
}

const MeshRuns* SharedLoads::findMesh(const FileStamp& file) const {
    if (!file.ok) return nullptr;
    auto it = meshes_.find(file);
    return it == meshes_.end() ? nullptr : &it->second;
}

void SharedLoads::keepMesh(const FileStamp& file, const MeshRuns& mesh) {
    if (file.ok && mesh.firstList != 0) meshes_[file] = mesh;
}

SharedLoads* SharedLoads::inUse() { return current; }

SharedLoads::Use::Use(SharedLoads& store) : previous_(current) { current = &store; }

SharedLoads::Use::~Use() { current = previous_; }

ErrorCode loadSharedTexture(const char* path, uint32_t* texture) {
    SharedLoads* store = SharedLoads::inUse();
    if (!store) return loadTexture(path, texture);
    // Stamped before reading: a file that changes while it is read is read
    // again next time.
    const FileStamp file = FileStamp::of(path);
    if (uint32_t made = store->findTexture(file)) {
        glBindTexture(GL_TEXTURE_2D, made);
        *texture = made;
        return Ok;
    }
    ErrorCode result = loadTexture(path, texture);
    if (result == Ok) store->keepTexture(file, *texture);
    return result;
}
