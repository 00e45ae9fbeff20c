// The parts of platform/files.h that every backend shares: they stand on
// the backend's openFile and the C library alone.
#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace platform {

const char* fileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Missing: return "missing";
        case FileKind::Regular: return "a file";
        case FileKind::Folder: return "a folder";
        case FileKind::Fifo: return "a FIFO";
        case FileKind::Device: return "a device";
        case FileKind::Socket: return "a socket";
        case FileKind::Other: break;
    }
    return "not a file";
}

bool readFile(const std::string& path, std::string& contents, uint64_t maxBytes, std::string* why) {
    contents.clear();
    std::FILE* file = openFile(path, OpenMode::Read, why);
    if (!file) return false;
    // The size may change while it is read: the limit holds for what is read.
    char buffer[65536];
    bool ok = true;
    while (true) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (contents.size() + n > maxBytes) {
            if (why) *why = "is more than " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        contents.append(buffer, n);
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                if (why) *why = openFailureText(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) contents.clear();
    return ok;
}

}  // namespace platform
