// Files and folders on POSIX (platform/files.h). Opens go through open(2)
// with O_NONBLOCK and look at what they got before anything reads it, so a
// FIFO is refused without waiting for a writer; a regular file then gets
// its blocking mode back and a stdio stream.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace platform {

namespace {

// Answers the files interface with POSIX calls. stat and fstat sort what a path names into a
// FileKind, and openFailureText turns an errno into the short words that openFile and replaceFile
// put in why. openFile opens with O_NONBLOCK, refuses anything but a regular file, then restores
// blocking mode and wraps the descriptor in a stdio stream. replaceFile writes a temporary file
// beside the target, syncs it, renames it over the target and then syncs the folder. The path
// helpers treat '/' as the only separator.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

std::string notAFile(FileKind kind) { return std::string("is ") + fileKindName(kind) + ", not a file"; }

// why may be null when the caller wants no text.
void say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// Closes fd keeping errno.
void closeKeepingErrno(int fd) {
    // close can overwrite errno, so the caller would otherwise see close's error instead of the
    // one from the step that failed.
    const int saved = errno;
    close(fd);
    errno = saved;
}

// write may take fewer bytes than asked, so the loop resumes from done. EINTR retries, and a
// zero-byte write counts as failure so the loop cannot spin.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

FileStatus fileStatus(const std::string& path) {
    FileStatus status;
    struct stat info {};
    // On failure only error is set; the other fields keep their constructed values.
    if (stat(path.c_str(), &info) != 0) {
        status.error = errno;
        return status;
    }
    status.kind = kindOf(info.st_mode);
    if (status.kind == FileKind::Regular) status.size = uint64_t(info.st_size);
    // Seconds and nanoseconds in one count: tv_sec 2 with tv_nsec 5 gives 2000000005.
    status.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    status.device = uint64_t(info.st_dev);
    status.inode = uint64_t(info.st_ino);
    return status;
}

std::string openFailureText(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return notAFile(FileKind::Folder);
        case ENOTDIR: return "a folder on its path is a file";
        case ENAMETOOLONG: return "the name is too long";
        case ELOOP: return "too many symbolic links";
        default: break;
    }
    std::string text = std::strerror(error);
    // Lowercases strerror's first letter so it reads like the fixed texts above.
    if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::FILE* openFile(const std::string& path, OpenMode mode, std::string* why) {
    const bool append = mode == OpenMode::Append;
    // O_NONBLOCK keeps a FIFO from waiting for its other end. O_NOCTTY keeps a terminal device
    // from becoming the controlling terminal. Mode 0644 applies only when Append creates the file.
    const int flags = (append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) {
        // Saved before fileStatus, whose stat may change errno.
        const int saved = errno;
        // A socket cannot be opened at all (ENXIO); a FIFO with no reader
        // cannot be opened for writing without blocking (ENXIO too): say
        // what is there rather than the open's own words.
        FileStatus status = fileStatus(path);
        if (status.kind != FileKind::Missing && status.kind != FileKind::Regular) {
            say(why, notAFile(status.kind));
            // Folder maps to EISDIR and every other kind to EINVAL, the same choice as after fstat
            // below.
            errno = status.kind == FileKind::Folder ? EISDIR : EINVAL;
            return nullptr;
        }
        say(why, openFailureText(saved));
        errno = saved;
        return nullptr;
    }
    struct stat info {};
    // fstat on the descriptor reports what was actually opened, even if the path changed after
    // open.
    if (fstat(fd, &info) != 0) {
        say(why, openFailureText(errno));
        closeKeepingErrno(fd);
        return nullptr;
    }
    const FileKind kind = kindOf(info.st_mode);
    if (kind != FileKind::Regular) {
        close(fd);
        say(why, notAFile(kind));
        errno = kind == FileKind::Folder ? EISDIR : EINVAL;
        return nullptr;
    }
    // Blocking mode is restored so stdio reads and writes wait for data instead of failing with
    // EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, append ? "ab" : "rb");
    if (!file) {
        say(why, openFailureText(errno));
        closeKeepingErrno(fd);
    }
    return file;
}

int64_t openFileSize(std::FILE* file) {
    struct stat info {};
    // -1 covers a null stream, a failed fstat and anything that is not a regular file.
    if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return int64_t(info.st_size);
}

int64_t readFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size) {
    if (!file) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        // pread leaves the descriptor's offset where it was. It returns 0 at end of file, and it
        // may return fewer bytes than size.
        const ssize_t n = pread(fileno(file), buffer, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        return int64_t(n);
    }
}

bool replaceFile(const std::string& path, const std::string& contents, std::string* why) {
    // The pid keeps two processes from sharing one temporary name. O_NOFOLLOW refuses a symbolic
    // link placed at that name.
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        say(why, "cannot write " + temporary + ": " + openFailureText(errno));
        return false;
    }
    bool ok = writeAll(fd, contents) && fsync(fd) == 0;
    // Taken before close, which may change errno.
    const int saved = errno;
    close(fd);
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        // Uses the write or fsync errno when those failed, otherwise the errno from rename.
        say(why, openFailureText(ok ? errno : saved));
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    std::string folder = parentFolder(path);
    // An empty parent means a bare name in the current folder.
    int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    if (fileStatus(path).kind == FileKind::Folder) return true;
    std::string parent = parentFolder(path);
    // Parents are made first: for "a/b/c" with none existing, the recursion reaches "a" (parent
    // ""), then makes "a", "a/b", "a/b/c". The parent != path test stops at "/", whose parent is
    // itself.
    if (!parent.empty() && parent != path && !makeFolders(parent)) return false;
    // EEXIST is accepted only if what now exists is a folder, as when another process made it
    // meanwhile.
    return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && fileStatus(path).kind == FileKind::Folder);
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool isTerminal(std::FILE* stream) { return stream && isatty(fileno(stream)); }

bool renameFile(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    // Names come in readdir's order, unsorted, and a read error just ends the list.
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // A trailing slash is not doubled: "a/" and "b" give "a/b".
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // "/x" gives "/", "a/b/c" gives "a/b", and "a/b/" gives "a/b".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
