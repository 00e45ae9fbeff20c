// Loads shared by file. While a SharedLoads store is in use, a texture or a
// mesh's display lists (with the boxes of their runs) are made once per file
// and handed to every effect that asks for the same file again, instead of each effect decoding and
// uploading its own copy. A file is known by its device, inode, size and
// modification time, so a file edited or replaced since is read afresh.
//
// Effects never delete these GL objects, so an object handed to several
// effects stays valid for all of them; the store deletes them instead, at
// the end of a loading, when no effect of that loading asked for them (their
// file changed or is named no more), so a reload after every save of a
// picture costs no more memory than the first load. The store holds GL
// names, which belong to one context: it is put in use only around loading
// into that context (Timeline::preload), never globally.
#pragma once
#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "kernel/error.h"

// The identity of a file as it is now. ok is false when it does not stat.
struct FileStamp {
    bool ok = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    // path with its trailing blanks dropped (as the loaders read it).
    static FileStamp of(const char* path);
    auto operator<=>(const FileStamp&) const = default;
};

// A mesh compiled into display lists firstList, firstList + 1, ..., one per
// run of faces, with each run's axis-aligned box in object coordinates
// (boxes[k] goes with list firstList + k).
struct MeshRuns {
    struct Box {
        float lo[3], hi[3];
    };
    uint32_t firstList = 0;
    std::vector<Box> boxes;
};

class SharedLoads {
public:
    // The texture made from the file as stamped; 0 when none.
    uint32_t findTexture(const FileStamp& file) const;
    // Notes texture as made from the file as stamped (before it was read).
    // Nothing for a file that did not stat or a name of 0.
    void keepTexture(const FileStamp& file, uint32_t texture);

    // The mesh compiled from the file as stamped; null when none.
    const MeshRuns* findMesh(const FileStamp& file) const;
    // Notes mesh as compiled from the file as stamped. Nothing for a file
    // that did not stat or a mesh without lists.
    void keepMesh(const FileStamp& file, const MeshRuns& mesh);

    // A loading starts: nothing kept counts as asked for until it is found
    // or kept again.
    void beginLoading();
    // A loading ended: deletes the textures and mesh lists not asked for
    // since beginLoading. The effects of earlier loadings must be gone.
    void releaseUnused();

    // The store in use, or null.
    static SharedLoads* inUse();

    // A copy of what one opaque layer drew over its viewport, taken from the
    // frame right after drawing, so that the layer can put it back pixel for
    // pixel on later frames instead of drawing again. One for the whole
    // context, so that a screen's worth of memory is held once: layers that
    // keep copies take turns, each taking it anew when another took it since.
    struct ViewportCopy {
        uint32_t texture = 0;  // made once, kept with the context
        uint32_t holder = 0;   // whose copy it holds; 0 for nobody's
        int32_t viewport[4] = {0, 0, 0, 0};
    };
    ViewportCopy viewportCopy;
    // A holder number no one else in this store has.
    uint32_t newCopyHolder() { return ++copyHolders_; }

    // Puts a store in use for its own lifetime, then the previous one back.
    class Use {
    public:
        explicit Use(SharedLoads& store);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        SharedLoads* previous_;
    };

private:
    uint32_t copyHolders_ = 0;
    std::map<FileStamp, uint32_t> textures_;
    std::map<FileStamp, MeshRuns> meshes_;
    // What the current loading asked for.
    mutable std::set<FileStamp> askedTextures_;
    mutable std::set<FileStamp> askedMeshes_;
};

// loadTexture (modules/picture.h) when no store is in use. With one, the
// texture already made from the same file, left bound as loadTexture leaves
// a new one; a new texture is noted in the store. Failures are loadTexture's
// (with its messages) and are not noted, so the next call tries again.
ErrorCode loadSharedTexture(const char* path, uint32_t* texture);
